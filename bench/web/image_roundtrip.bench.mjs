// Saving and reading back a 5 MB picture from the page in the real app, against a plain file
// write and read of the same bytes and against moving the same Base64 text through the bridge.
//
//   xvfb-run -a node bench/web/image_roundtrip.bench.mjs [bytes]
//
// Uses the end-to-end harness (the built host at build/plexadrome, or PLEXADROME_BIN).
import { closeSync, fsyncSync, openSync, readFileSync, writeSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "../../tests/e2e/harness.mjs";

const size = Number(process.argv[2] ?? 5 * 1024 * 1024);
const rounds = 10;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const app = await startApp();
try {
  await app.loadSource("web/images/imageFiles.ts", "__plexadromeImages");

  const page = await app.execAsync(
    async (n, rounds) => {
      const M = window.__plexadromeImages;
      const bytes = new Uint8Array(n);
      let x = 1;
      for (let i = 0; i < n; i++) bytes[i] = (x = (Math.imul(x, 1664525) + 1013904223) >>> 0) >>> 24;
      const file = new File([bytes], "bench.png", { type: "image/png" });
      const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
      const text = M.bytesToBase64(bytes);
      const save = [],
        read = [],
        bridge = [],
        encode = [];
      let name = "";
      for (let r = 0; r < rounds; r++) {
        let t = performance.now();
        M.bytesToBase64(bytes);
        encode.push(performance.now() - t);
        t = performance.now();
        name = await M.uploadImageFile(file, "bg_", String(r), "alert", "header");
        save.push(performance.now() - t);
        t = performance.now();
        const url = await M.getImageSrc(name, "mediaPreview");
        read.push(performance.now() - t);
        if (url.length !== "data:image/png;base64,".length + text.length) throw new Error("short read");
        t = performance.now();
        const echo = await post("greet", { name: text });
        bridge.push(performance.now() - t);
        if (!echo.ok) throw new Error(echo.error);
      }
      return { save, read, bridge, encode, name };
    },
    size,
    rounds,
  );

  const bytes = readFileSync(join(app.dataDir, "images", page.name));
  const plainFile = join(app.dataDir, "images", "plain.png");
  const write = [],
    readBack = [];
  for (let r = 0; r < rounds; r++) {
    let t = performance.now();
    const fd = openSync(plainFile, "w");
    writeSync(fd, bytes);
    fsyncSync(fd);
    closeSync(fd);
    write.push(performance.now() - t);
    t = performance.now();
    readFileSync(plainFile);
    readBack.push(performance.now() - t);
  }

  const plain = median(write) + median(readBack);
  const row = (label, ms) => `  ${label.padEnd(44)} ${ms.toFixed(1).padStart(8)} ms   ${(ms / plain).toFixed(1).padStart(6)} x plain`;
  console.log(`image round trip from the page, ${size} bytes, median of ${rounds}`);
  console.log(row("save (page read + Base64 + call + write)", median(page.save)));
  console.log(row("read back (call + read + Base64 + reply)", median(page.read)));
  console.log(row("save + read back", median(page.save) + median(page.read)));
  console.log(row("bridge echo of the same Base64 text", median(page.bridge)));
  console.log(row("page Base64 encode alone", median(page.encode)));
  console.log(row("plain write + fsync", median(write)));
  console.log(row("plain read", median(readBack)));
} finally {
  await app.stop();
}
