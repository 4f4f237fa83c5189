import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { resolve } from "node:path";
import { servedAssets } from "./tools/servedAssets";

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
      // The data layer is an entry of its own with its whole interface kept: both pages share
      // the module, and an end-to-end test that imports it in a page gets that page's stores.
      input: {
        main: resolve(__dirname, "web/index.html"),
        viewer: resolve(__dirname, "web/viewer.html"),
        data: resolve(__dirname, "web/data/index.ts"),
      },
      preserveEntrySignatures: "strict",
      output: {
        entryFileNames: (chunk) => (chunk.name === "data" ? "assets/data.js" : "assets/[name]-[hash].js"),
      },
    },
  },
  test: {
    root: __dirname,
    include: ["tests/web/**/*.test.{ts,tsx}"],
    environment: "jsdom",
    setupFiles: ["tests/web/setup.ts"],
  },
});
