// Build step for the files served beside the pages: the theme sheets (with augmented-ui's
// sheet copied from its npm package into the Neo Navigator folder) and the font sheet with
// its faces, licences and info files. The faces come from Debian font packages; an OpenType
// CFF face served under a .ttf name is converted to TrueType outlines on the way.
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { extname, join, resolve } from "node:path";
import type { Plugin } from "vite";
import { fontFolders } from "../web/fonts/faces";

const root = resolve(__dirname, "..");
const cacheDir = join(root, "node_modules", ".cache", "plexadrome-fonts");

type Source = () => Buffer;

function need(path: string, hint: string): string {
  if (!existsSync(path)) throw new Error(`${path} is missing (${hint})`);
  return path;
}

const isCff = (bytes: Buffer) => bytes.subarray(0, 4).toString("latin1") === "OTTO";

/** The face as served: converted to TrueType when a CFF face takes a .ttf name. Cached by content. */
function servedFace(source: string, file: string): Buffer {
  const bytes = readFileSync(source);
  if (extname(file) !== ".ttf" || !isCff(bytes)) return bytes;
  const key = createHash("sha256").update(bytes).digest("hex").slice(0, 16);
  const cached = join(cacheDir, `${key}.ttf`);
  if (!existsSync(cached)) {
    mkdirSync(cacheDir, { recursive: true });
    const tmp = `${cached}.${process.pid}.tmp`;
    execFileSync("/usr/bin/python3", [join(root, "tools", "otf2ttf.py"), source, tmp], { stdio: "inherit" });
    execFileSync("mv", [tmp, cached]);
  }
  return readFileSync(cached);
}

/** The package's copyright file, with the text of every common licence it refers to. */
function licenceText(debianPackage: string): Buffer {
  const copyright = readFileSync(need(`/usr/share/doc/${debianPackage}/copyright`, `install ${debianPackage}: bash scripts/setup.sh`), "utf8");
  const referred = [...new Set([...copyright.matchAll(/\/usr\/share\/common-licenses\/([A-Za-z0-9.+-]+[A-Za-z0-9+])/g)].map((m) => m[1]))];
  const texts = referred
    .filter((name) => existsSync(`/usr/share/common-licenses/${name}`))
    .map((name) => `\n\n---- /usr/share/common-licenses/${name} ----\n\n` + readFileSync(`/usr/share/common-licenses/${name}`, "utf8"));
  return Buffer.from(copyright + texts.join(""));
}

/** Every served file, by its path under the output folder. */
export function servedFiles(): Map<string, Source> {
  const files = new Map<string, Source>();
  const web = (p: string) => () => readFileSync(need(join(root, "web", p), "source file"));
  files.set("themes/cy-terminal.css", web("themes/cy-terminal.css"));
  files.set("themes/neo-navigator/neo-navigator.css", web("themes/neo-navigator/neo-navigator.css"));
  files.set("themes/neo-navigator/augmented-ui.min.css", () =>
    readFileSync(need(join(root, "node_modules", "augmented-ui", "augmented-ui.min.css"), "run npm ci")),
  );
  files.set("fonts/fonts.css", web("fonts/fonts.css"));
  for (const folder of fontFolders) {
    for (const face of folder.files) {
      const hint = `install ${face.debianPackage}: bash scripts/setup.sh`;
      files.set(`fonts/${folder.folder}/${face.file}`, () => servedFace(need(face.source, hint), face.file));
    }
    const pkg = folder.files[0].debianPackage;
    files.set(`fonts/${folder.folder}/LICENSE.txt`, () => licenceText(pkg));
    files.set(`fonts/${folder.folder}/info.txt`, () => Buffer.from(`${folder.licence}\n${folder.homepage}\n`));
  }
  return files;
}

const contentTypes: Record<string, string> = { ".css": "text/css", ".ttf": "font/ttf", ".otf": "font/otf", ".txt": "text/plain" };

/** Emits the served files into the build, and serves them from the dev server too. */
export function servedAssets(): Plugin {
  return {
    name: "plexadrome-served-assets",
    generateBundle() {
      for (const [fileName, read] of servedFiles()) this.emitFile({ type: "asset", fileName, source: read() });
    },
    configureServer(server) {
      const files = servedFiles();
      server.middlewares.use((req, res, next) => {
        const path = decodeURIComponent((req.url ?? "").split("?")[0]).replace(/^\//, "");
        const read = files.get(path);
        if (!read) return next();
        res.setHeader("content-type", contentTypes[extname(path)] ?? "application/octet-stream");
        res.end(read());
      });
    },
  };
}
