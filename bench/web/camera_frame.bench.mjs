// One preview frame asked for from the page in the real app (get_camera_frame over the scripted
// fake camera), against the limit: the same conversion, crop and encode in a native loop
// (build/camera_frame_bench) plus one IPC round trip that carries a text of the
// answer's length (greet echoing it), both measured in this run. The round trip of an empty
// call is printed beside them.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/web/camera_frame.bench.mjs [rounds]
//
// Uses the end-to-end harness (the built host at build/plexadrome, or PLEXADROME_BIN).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoRoot, startApp } from "../../tests/e2e/harness.mjs";

const rounds = Number(process.argv[2] ?? 40);
const configs = [
  ["YUYV", 640, 480],
  ["YUYV", 1280, 720],
  ["YUYV", 1920, 1080],
  ["MJPEG", 640, 480],
  ["MJPEG", 1280, 720],
  ["MJPEG", 1920, 1080],
];
const quantile = (v, q) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(q * v.length))];

const native = JSON.parse(
  execFileSync(join(repoRoot, "build/camera_frame_bench"), [String(rounds), "--json"], { encoding: "utf8" }),
);

const dir = mkdtempSync(join(tmpdir(), "plexadrome-camera-bench-"));
const script = join(dir, "camera.json");
const useCamera = ([pixel, width, height]) =>
  writeFileSync(script, JSON.stringify({ devices: [{ name: "Bench Cam", formats: [{ pixel, width, height, fps: 30 }] }] }));
useCamera(configs[0]);

const app = await startApp({ env: { PLEXADROME_FAKE_CAMERA: script } });
try {
  // The round trip of a call that does nothing, timed in batches (the page clock is coarse).
  const ipc = await app.execAsync(async (n) => {
    const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args }));
    const batches = [];
    for (let b = 0; b < n / 50; b++) {
      const t = performance.now();
      for (let i = 0; i < 50; i++) await post("greet", { name: "x" });
      batches.push((performance.now() - t) / 50);
    }
    return batches.sort((a, b) => a - b)[Math.floor(batches.length / 2)];
  }, 1000);

  const rows = [];
  for (const config of configs) {
    useCamera(config); // read afresh at the next open
    const times = await app.execAsync(async (n) => {
      const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
      let answer;
      for (let w = 0; w < 4; w++) answer = await post("get_camera_frame", { cameraId: "Bench Cam (0)" });
      const text = "x".repeat(answer.value.length);
      const frame = [];
      const echo = [];
      for (let r = 0; r < n; r++) {
        let t = performance.now();
        answer = await post("get_camera_frame", { cameraId: "Bench Cam (0)" });
        frame.push(performance.now() - t);
        if (!answer.ok || !answer.value.startsWith("data:image/jpeg;base64,")) throw new Error(JSON.stringify(answer).slice(0, 200));
        t = performance.now();
        await post("greet", { name: text });
        echo.push(performance.now() - t);
      }
      return { frame, echo, length: text.length };
    }, rounds);
    const name = `${config[0]} ${config[1]}x${config[2]}`;
    const n = native.find((r) => r.format === name);
    rows.push({
      name,
      median: quantile(times.frame, 0.5),
      p95: quantile(times.frame, 0.95),
      echo: quantile(times.echo, 0.5),
      length: times.length,
      n,
    });
  }

  console.log(`get_camera_frame from the page, ${rounds} calls each (ms); empty call round trip ${ipc.toFixed(2)} ms`);
  console.log("  format              answer  page median  page p95  native median  native p95  echo of answer  page / (native + echo)");
  for (const r of rows) {
    const limit = r.n.native_median + r.echo;
    console.log(
      `  ${r.name.padEnd(18)} ${String(Math.round(r.length / 1024) + " KB").padStart(7)} ${r.median.toFixed(1).padStart(12)} ` +
        `${r.p95.toFixed(1).padStart(9)} ${r.n.native_median.toFixed(2).padStart(14)} ${r.n.native_p95.toFixed(2).padStart(11)} ` +
        `${r.echo.toFixed(1).padStart(15)} ${(r.median / limit).toFixed(2).padStart(21)}x`,
    );
  }
} finally {
  await app.stop();
  rmSync(dir, { recursive: true, force: true });
}
