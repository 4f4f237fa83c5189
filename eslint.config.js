// Lint of the front-end and its tests: `npx eslint .` (run by scripts/test.sh).
//
// Besides the TypeScript rules (with type information), the React hooks rules and the JSX
// accessibility rules, it keeps the front-end's layering: each folder of web/ imports only the
// folders below it, features never import one another (the pages compose them), and no module is
// part of an import cycle.
import js from "@eslint/js";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import { importX } from "eslint-plugin-import-x";
import jsxA11y from "eslint-plugin-jsx-a11y";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import { readdirSync } from "node:fs";
import tseslint from "typescript-eslint";

// Lowest first: a folder may import the folders before it, never those after it.
const layers = ["lib", "shell", "data", "images", "ui", "features", "pages"];
const features = readdirSync(new URL("./web/features", import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);
const pages = ["controller", "display"];

const layerZones = layers.flatMap((layer, i) =>
  layers.slice(i + 1).map((higher) => ({
    target: `./web/${layer}`,
    from: `./web/${higher}`,
    message: `web/${layer} sits below web/${higher} and must not import it.`,
  })),
);
const featureZones = features.map((feature) => ({
  target: `./web/features/${feature}`,
  from: "./web/features",
  except: [`./${feature}`],
  message: "Features do not import one another; the page composes them.",
}));
const pageZones = pages.map((page) => ({
  target: `./web/pages/${page}`,
  from: "./web/pages",
  except: [`./${page}`],
  message: "A page does not import another page.",
}));

export default tseslint.config(
  { ignores: ["dist/", "build/", "build-*/", "node_modules/", "src/", "tools/"] },
  js.configs.recommended,
  { files: ["**/*.{ts,tsx}"], ...reactHooks.configs.flat["recommended-latest"] },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [tseslint.configs.recommendedTypeChecked],
    languageOptions: {
      globals: { ...globals.browser },
      parserOptions: {
        // The build configuration and the benchmarks' page bundles sit outside the front-end project.
        projectService: { allowDefaultProject: ["vite.config.ts", "bench/web/*.ts"] },
        tsconfigRootDir: import.meta.dirname,
      },
    },
    plugins: { "import-x": importX },
    settings: {
      // The cycle check reads every imported module: it needs the TypeScript parser for them.
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/resolver-next": [createTypeScriptImportResolver({ project: "./tsconfig.json" })],
    },
    rules: {
      "import-x/no-cycle": "error",
      "import-x/no-self-import": "error",
      "import-x/no-useless-path-segments": "error",
      "@typescript-eslint/no-floating-promises": "error",
      "@typescript-eslint/no-misused-promises": "error",
      // Callbacks and store actions are typed in method shorthand and none of them uses `this`.
      "@typescript-eslint/unbound-method": "off",
      // The host bridge rejects with the host's error text itself, a string, and callers pass it on.
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/prefer-promise-reject-errors": "off",
      // Unused arguments that are named with a leading underscore are placeholders on purpose.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  { files: ["web/**/*.tsx"], ...jsxA11y.flatConfigs.recommended },
  {
    files: ["web/**/*.{ts,tsx}"],
    rules: {
      "import-x/no-restricted-paths": ["error", { zones: [...layerZones, ...featureZones, ...pageZones] }],
    },
  },
  {
    // The query builder's proxy callback and update sets are typed loosely; these files hand them on.
    files: ["web/data/database.ts", "web/data/dao/columns.ts"],
    rules: { "@typescript-eslint/no-explicit-any": "off" },
  },
  {
    // A data access object replaces a failure with the fixed text that the stores show, after
    // logging it where that is wanted; carrying the cause would change the error it throws.
    files: ["web/data/dao/**/*.ts"],
    rules: { "preserve-caught-error": "off" },
  },
  {
    files: ["tests/web/**/*.{ts,tsx}", "*.config.{js,ts}"],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      // Tests build partial records and malformed inputs on purpose, and read them back untyped.
      "@typescript-eslint/no-explicit-any": "off",
      "@typescript-eslint/no-unsafe-argument": "off",
      "@typescript-eslint/no-unsafe-assignment": "off",
      "@typescript-eslint/no-unsafe-call": "off",
      "@typescript-eslint/no-unsafe-member-access": "off",
      "@typescript-eslint/no-unsafe-return": "off",
      // Test doubles stand in for asynchronous host calls and answer at once.
      "@typescript-eslint/require-await": "off",
    },
  },
  {
    // The end-to-end tests and the benchmarks drive the app from Node; the functions they hand to
    // the page (app.exec and the like) run there.
    files: ["tests/e2e/**/*.mjs", "bench/**/*.mjs"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
