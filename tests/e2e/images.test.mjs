// Image files through the real host: the page functions run in the controller window and talk to
// the host's image commands; the files are checked in the images folder on disk.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

let app;
let images;

// The page functions as one script, loaded into the running page beside its own modules.
const loadPageFunctions = () => app.loadSource("web/images/imageFiles.ts", "__plexadromeImages");

// The same bytes on both sides: a small linear congruential sequence.
const patternSource = `(n, seed) => {
  const b = new Uint8Array(n);
  let x = seed >>> 0;
  for (let i = 0; i < n; i++) { x = (Math.imul(x, 1664525) + 1013904223) >>> 0; b[i] = x >>> 24; }
  return b;
}`;
const pattern = eval(patternSource);

before(async () => {
  app = await startApp();
  images = join(app.dataDir, "images");
  await loadPageFunctions();
});
after(async () => {
  await app?.stop();
});

test("a picture uploaded from the page is a file in the images folder and reads back as its data URL", async () => {
  const r = await app.execAsync(async (src) => {
    const bytes = eval(src)(3000, 7);
    const M = window.__plexadromeImages;
    const name = await M.uploadImageFile(new File([bytes], "logo.PNG", { type: "image/png" }), "bg_", "42", "dataUrl", "media");
    const url = await M.getImageSrc(name, "mediaPreview");
    return { name, url, expected: "data:image/png;base64," + M.bytesToBase64(bytes) };
  }, patternSource);

  assert.match(r.name, /^bg_42_\d+\.PNG$/);
  const file = join(images, r.name);
  assert.deepEqual(readFileSync(file), Buffer.from(pattern(3000, 7)));
  assert.equal(r.url, r.expected);
  assert.equal(r.url, "data:image/png;base64," + Buffer.from(pattern(3000, 7)).toString("base64"));
  await app.waitForStdout(`Saving background image: ${r.name}\nBackground image saved to: ${JSON.stringify(file)}\n`);
  await app.waitForStdout(`Generated data URL with length: ${r.url.length}\n`);
});

test("a 5 MB picture round-trips", async () => {
  const size = 5 * 1024 * 1024;
  const r = await app.execAsync(
    async (src, n) => {
      const bytes = eval(src)(n, 99);
      const M = window.__plexadromeImages;
      const name = await M.uploadImageFile(new File([bytes], "big.jpg", { type: "image/jpeg" }), "player_", "7", "alert", "header");
      const url = await M.getImageSrc(name, "playerCard");
      return { name, same: url === "data:image/jpeg;base64," + M.bytesToBase64(bytes), length: url.length };
    },
    patternSource,
    size,
  );

  assert.match(r.name, /^player_7_\d+\.jpg$/);
  assert.equal(r.same, true);
  assert.equal(r.length, "data:image/jpeg;base64,".length + Math.ceil(size / 3) * 4);
  assert.ok(readFileSync(join(images, r.name)).equals(Buffer.from(pattern(size, 99))));
});

test("a missing file gives each reader its fallback", async () => {
  const r = await app.execAsync(async () => {
    const M = window.__plexadromeImages;
    const readers = [
      "displayConfigPreview",
      "mediaPreview",
      "playerCard",
      "playerView",
      "scoreEntry",
      "tableAvatar",
      "backgroundImage",
      "logoImage",
      "titleImage",
    ];
    const out = {};
    for (const reader of readers) out[reader] = await M.getImageSrc("gone.png", reader);
    let failure;
    await window.__plexadromeIpc
      .post(JSON.stringify({ cmd: "get_background_image_data", args: { fileName: "gone.png" } }))
      .then((t) => (failure = JSON.parse(t)));
    return { out, failure };
  });
  assert.deepEqual(r.out, {
    displayConfigPreview: "gone.png",
    mediaPreview: "",
    playerCard: "",
    playerView: "",
    scoreEntry: "",
    tableAvatar: "",
    backgroundImage: "",
    logoImage: "",
    titleImage: "",
  });
  assert.deepEqual(r.failure, { ok: false, error: `Image file not found: ${JSON.stringify(join(images, "gone.png"))}` });
});

test("removing a picture deletes its file; a second removal counts as done", async () => {
  const r = await app.execAsync(async () => {
    const M = window.__plexadromeImages;
    const name = await M.uploadImageFile(new File([new Uint8Array([1, 2, 3])], "h.gif", { type: "image/gif" }), "header_", "", "dataUrl", "displayConfig");
    const first = await M.removeImageFile(name, "displayConfig");
    const second = await M.removeImageFile(name, "media", "logoImage");
    return { name, first, second };
  });
  assert.match(r.name, /^header_unknown_\d+\.gif$/);
  assert.deepEqual([r.first, r.second], ["", ""]);
  assert.equal(existsSync(join(images, r.name)), false);
  await app.waitForStdout(`Background image deleted: ${JSON.stringify(join(images, r.name))}\n`);
});

test("names that are not bare file names are refused and touch nothing", async () => {
  for (const [fileName, shown] of [
    ["../escape.png", '"../escape.png"'],
    ["a/b.png", '"a/b.png"'],
    ["..", '".."'],
    ["", '""'],
  ]) {
    for (const cmd of ["save_background_image", "delete_background_image", "get_background_image_path", "get_background_image_data"]) {
      const r = await app.invoke(cmd, { fileName, imageData: "Zm9v" });
      assert.deepEqual(r, { ok: false, error: `Invalid image file name: ${shown}` }, `${cmd} ${fileName}`);
    }
  }
  assert.equal(existsSync(join(app.dataDir, "escape.png")), false);
});

test("malformed Base64 is refused with its cause", async () => {
  const r = await app.invoke("save_background_image", { fileName: "bad.png", imageData: "data:image/png;base64,Zm9v" });
  assert.deepEqual(r, { ok: false, error: "Failed to decode base64 image data: Invalid byte 58, offset 4." });
  assert.equal(existsSync(join(images, "bad.png")), false);
});
