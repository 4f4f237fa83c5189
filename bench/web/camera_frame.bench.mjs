// Two figures of the camera preview in the real app, over the scripted fake camera.
//
// 1. One preview frame asked for from the page (get_camera_frame), against the limit: the same
//    conversion, crop and encode in a native loop (build/camera_frame_bench) plus one IPC round
//    trip that carries a text of the answer's length (greet echoing it), both measured in this
//    run. The round trip of an empty call is printed beside them.
// 2. Preview frames per second in the capture dialog, for a camera whose stream start costs
//    300 ms and whose first 250 ms of frames are dark, beside the same camera starting at once,
//    against the dialog's poll of one frame every 200 ms (5 a second).
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/web/camera_frame.bench.mjs [rounds] [preview seconds]
//
// Uses the end-to-end harness (the built host at build/plexadrome, or PLEXADROME_BIN).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Keys, repoRoot, sleep, startApp, waitFor } from "../../tests/e2e/harness.mjs";

const rounds = Number(process.argv[2] ?? 40);
const previewSeconds = Number(process.argv[3] ?? 6);
const configs = [
  ["YUYV", 640, 480],
  ["YUYV", 1280, 720],
  ["YUYV", 1920, 1080],
  ["MJPEG", 640, 480],
  ["MJPEG", 1280, 720],
  ["MJPEG", 1920, 1080],
];
const quantile = (v, q) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(q * v.length))];

const native = JSON.parse(execFileSync(join(repoRoot, "build/camera_frame_bench"), [String(rounds), "--json"], { encoding: "utf8" }));

const dir = mkdtempSync(join(tmpdir(), "plexadrome-camera-bench-"));
const script = join(dir, "camera.json");
const writeCamera = (device) => writeFileSync(script, JSON.stringify({ devices: [{ name: "Bench Cam", ...device }] }));
// Frames far faster than they are asked for: no call waits for the camera's next frame.
const useCamera = ([pixel, width, height]) => writeCamera({ formats: [{ pixel, width, height, fps: 10000 }] });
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
    useCamera(config);
    // Closing the running stream makes the next request open the device with the new script.
    await app.invoke("stop_camera_preview", { streamId: "camera_0_0" });
    const times = await app.execAsync(async (n) => {
      const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
      // The first call starts the stream and waits for it to settle; the others warm the
      // device threads.
      let answer;
      for (let w = 0; w < 12; w++) answer = await post("get_camera_frame", { cameraId: "Bench Cam (0)" });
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
  await app.invoke("stop_camera_preview", { streamId: "camera_0_0" });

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

  // The capture dialog's preview, as an operator starts it.
  const press = async (text, tag = "button") => app.click(await app.findByText(text, { tag }));
  await app.click('button[aria-label="Players"]');
  await press("Create New Player");
  await app.type(await app.find('[role="dialog"] input[name="name"]'), "Bench Player");
  await press("Lets' Go!");
  await waitFor(async () => (await app.exec(() => document.querySelector("h1")?.textContent)) === "Bench Player", {
    message: "player selected",
  });
  const preview = async (startMs) => {
    writeCamera({ formats: [{ pixel: "YUYV", width: 640, height: 480, fps: 30 }], delayMs: { start: startMs }, darkMs: 250 });
    await press("Options");
    await press("Capture Photo", "*[@role='menuitem']");
    await app.findByText("Start Preview");
    await app.exec(() => {
      window.__frames = [];
      new MutationObserver(() => {
        const src = document.querySelector('img[alt="Live Camera Feed"]')?.getAttribute("src");
        if (src && src !== window.__frames.at(-1)?.src) window.__frames.push({ src, at: performance.now() });
      }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["src"] });
      const pressed = (e) => {
        if (!e.target.closest("button")?.textContent.includes("Start Preview")) return;
        window.__pressed = performance.now();
        document.removeEventListener("click", pressed, true);
      };
      document.addEventListener("click", pressed, true);
    });
    await press("Start Preview");
    await waitFor(() => app.exec(() => window.__frames.length > 0), { message: "the first frame", timeout: 15000 });
    await sleep(previewSeconds * 1000);
    const seen = await app.exec(() => ({ first: window.__frames[0].at - window.__pressed, at: window.__frames.map((f) => f.at) }));
    const error = await app.exec(() => document.querySelector('[data-testid="camera-error"]')?.textContent ?? "");
    await app.keys(Keys.Escape);
    await waitFor(async () => (await app.findAll('[role="dialog"]')).length === 0, { message: "dialog closed" });
    if (error) throw new Error(`the preview showed: ${error}`);
    const span = (seen.at.at(-1) - seen.at[0]) / 1000;
    return { first: seen.first, fps: (seen.at.length - 1) / span };
  };
  await preview(0); // the dialog's first opening warms the page: not counted
  const slow = await preview(300);
  const quick = await preview(0);
  const poll = 1000 / 200;
  console.log(`\npreview in the capture dialog, ${previewSeconds} s of frames after the first (the poll asks 5 a second)`);
  console.log("  stream start   first frame after the press   frames a second   / poll's 5");
  for (const [start, r] of [
    ["300 ms", slow],
    ["0 ms", quick],
  ]) {
    console.log(
      `  ${start.padEnd(14)} ${(r.first.toFixed(0) + " ms").padStart(28)} ${r.fps.toFixed(2).padStart(17)} ${(r.fps / poll).toFixed(2).padStart(12)}x`,
    );
  }
} finally {
  await app.stop();
  rmSync(dir, { recursive: true, force: true });
}
