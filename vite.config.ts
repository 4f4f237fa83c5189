import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { resolve } from "node:path";
import { servedAssets } from "./tools/servedAssets";

/**
 * The modules both pages share, in two chunks: "preload-helper" (the UI library, its renderer,
 * the module preloader and the shared style sheet) and "displaySlide" (the data layer with its
 * stores and libraries, the high-score table and the slide). A display window's content,
 * "displayTableWrapper", loads on demand; everything else stays with its page's entry.
 */
function pageChunk(id: string): string | undefined {
  const path = id.replace(/\\/g, "/");
  if (path.includes("/web/features/scoreboard/DisplayTableWrapper.")) return "displayTableWrapper";
  if (/\/web\/(data|shell|lib|images)\/|\/web\/ui\/avatar\.|\/web\/features\/scoreboard\/(?!.*\.css$)/.test(path)) return "displaySlide";
  if (/node_modules\/(zustand|drizzle-orm|immer|zod|markdown-it|mdurl|uc\.micro|linkify-it|punycode|entities|@dicebear)\//.test(path)) return "displaySlide";
  // The design tabs' editor and picker (their style sheet carries the editor's icon font) belong
  // to the controller alone: display windows load the shared chunks and must not get them.
  if (/node_modules\/(react-markdown-editor-lite|react-colorful|@radix-ui\/react-popover)\//.test(path)) return undefined;
  if (path.includes("node_modules/") || path.includes("vite/preload-helper") || path.includes("vite/modulepreload-polyfill") || /\/web\/styles\.css|\/web\/features\/scoreboard\/.*\.css$/.test(path)) return "preload-helper";
  return undefined;
}

// The pages are served from the host's embedded asset table, so the build output is
// exactly what ships: two pages, hashed modules under /assets/, public files at the root.
export default defineConfig({
  root: resolve(__dirname, "web"),
  base: "/",
  plugins: [react(), tailwindcss(), servedAssets()],
  build: {
    outDir: resolve(__dirname, "dist"),
    emptyOutDir: true,
    assetsDir: "assets",
    target: "es2022",
    rollupOptions: {
      // The data layer's entry falls into the shared "displaySlide" chunk, which then exports the
      // layer's interface under its own names beside the chunk's other exports, in no file of
      // its own: an end-to-end test that imports the chunk in a page gets that page's stores.
      input: {
        main: resolve(__dirname, "web/index.html"),
        viewer: resolve(__dirname, "web/viewer.html"),
        displaySlide: resolve(__dirname, "web/data/index.ts"),
      },
      preserveEntrySignatures: "allow-extension",
      output: {
        manualChunks: pageChunk,
      },
    },
  },
  test: {
    root: __dirname,
    include: ["tests/web/**/*.test.{ts,tsx}"],
    environment: "jsdom",
    setupFiles: ["tests/web/setup.ts"],
    // A loaded two-core CI machine runs the heavier cases several times slower than a desk.
    testTimeout: 30000,
  },
});
