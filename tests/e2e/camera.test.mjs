// The capture dialog against the scripted fake camera in the real host: the camera list, the
// live preview, a photo that becomes the selected player's avatar, and every way of closing.
// The script is rewritten between tests; the host reads it afresh at every enumeration and open.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor, sleep, Keys } from "./harness.mjs";

const shots = process.env.PLEXADROME_SHOTS ?? "/tmp/plexadrome-shots";
const dialog = '[role="dialog"]';
const scriptDir = mkdtempSync(join(tmpdir(), "plexadrome-camera-"));
const script = join(scriptDir, "camera.json");
const countsFile = join(scriptDir, "counts.json");
let app;

function camera(devices) {
  writeFileSync(script, JSON.stringify({ devices, countsFile }));
}
const desk = (more = {}) => ({
  name: "Desk Cam (USB)",
  formats: [
    { pixel: "YUYV", width: 640, height: 480, fps: 30 },
    { pixel: "MJPEG", width: 1280, height: 720, fps: 15 },
  ],
  ...more,
});
const counts = () => (existsSync(countsFile) ? JSON.parse(readFileSync(countsFile, "utf8")) : { opens: 0, closes: 0, reads: 0 });

before(async () => {
  camera([]);
  app = await startApp({ env: { PLEXADROME_FAKE_CAMERA: script } });
  await createPlayer("Cam Ada");
});
after(async () => {
  await app?.stop();
  rmSync(scriptDir, { recursive: true, force: true });
});

async function shot(name) {
  await sleep(500);
  await app.screenshot(join(shots, name));
}
async function press(text, tag = "button") {
  await app.click(await app.findByText(text, { tag }));
}
const dialogOpen = async () => (await app.findAll(dialog)).length > 0;
const textShown = (text) => app.exec((t) => document.querySelector('[role="dialog"]')?.textContent.includes(t) ?? false, text);

async function createPlayer(name) {
  await app.click('button[aria-label="Players"]');
  await press("Create New Player");
  await app.type(await app.find(`${dialog} input[name="name"]`), name);
  await press("Lets' Go!");
  await waitFor(async () => !(await dialogOpen()), { message: "dialog closed" });
  await waitFor(async () => (await app.exec(() => document.querySelector("h1")?.textContent)) === name, { message: "player selected" });
}

async function openCapture() {
  await press("Options");
  await press("Capture Photo", "*[@role='menuitem']");
  await app.findByText("Capture Photo", { tag: "h2" });
  await waitFor(() => textShown("detected):"), { message: "camera list" });
}

const liveFrame = () => app.exec(() => document.querySelector('img[alt="Live Camera Feed"]')?.getAttribute("src") ?? "");

const readyLines = () => [...app.stdout().matchAll(/Camera preview ready - stream ID: (camera_0_\d+)\n/g)].map((m) => m[1]);

async function startPreview() {
  const started = readyLines().length;
  await press("Start Preview");
  const src = await waitFor(liveFrame, { message: "a live frame", timeout: 15000 });
  await waitFor(() => readyLines().length > started, { message: "the stream id line" });
  return { src, streamId: readyLines().at(-1) };
}

async function closeAndCheckStopped(close, streamId) {
  const stopLine = `Stopping camera preview: ${streamId}\n`;
  const stopsBefore = app.stdout().split(stopLine).length;
  await close();
  await waitFor(async () => !(await dialogOpen()), { message: "dialog closed" });
  await waitFor(() => app.stdout().split(stopLine).length > stopsBefore, { message: "stop_camera_preview with the stream id" });
  // The poll ended with the dialog: once the last request has answered, no further frame is read.
  await waitFor(() => counts().open === 0, { message: "camera closed" });
  const reads = counts().reads;
  await sleep(1200);
  assert.equal(counts().reads, reads, "frames were still read after the dialog closed");
}

test("with no camera the list holds the placeholder and a start is refused", async () => {
  camera([]);
  await openCapture();
  await app.waitForStdout("Camera system initialized (scripted fake capture layer)\n");
  assert.ok(await textShown("Select Camera (1 detected):"));
  assert.ok(await textShown("Current selection: No cameras detected"));
  await press("Start Preview");
  await waitFor(() => textShown("Failed to start camera preview: No valid camera available"), { message: "refusal" });
  await app.waitForStdout("Starting camera preview for: No cameras detected\n");
  await shot("camera-none.png");
  await app.keys(Keys.Escape);
  await waitFor(async () => !(await dialogOpen()), { message: "dialog closed" });
});

test("the live preview changes, and a capture becomes the player's avatar", async () => {
  camera([desk()]);
  await openCapture();
  assert.ok(await textShown("Current selection: Desk Cam (USB) (0)"));
  await shot("camera-idle.png");
  const { src } = await startPreview();
  assert.match(src, /^data:image\/jpeg;base64,/);
  await waitFor(async () => (await liveFrame()) !== src, { message: "a different frame", timeout: 15000 });
  await shot("camera-live.png");

  const before = Date.now();
  await press("Capture & Save Avatar");
  await app.find('img[alt="Captured Photo"]', { timeout: 15000 });
  const images = join(app.dataDir, "images");
  const photoFiles = () => (existsSync(images) ? readdirSync(images).filter((n) => n.includes("_camera_")) : []);
  const saved = await waitFor(() => photoFiles().length > 0 && photoFiles(), { message: "photo file" });
  assert.equal(saved.length, 1);
  const [, snowflake, ms] = saved[0].match(/^player_(\d+)_camera_(\d+)\.jpg$/);
  assert.ok(Number(ms) >= before - 5000);
  const jpeg = readFileSync(join(images, saved[0]));
  assert.equal(jpeg.readUInt16BE(0), 0xffd8);
  const sof = jpeg.indexOf(Buffer.from([0xff, 0xc0]));
  assert.deepEqual([jpeg.readUInt16BE(sof + 5), jpeg.readUInt16BE(sof + 7)], [480, 480]);

  // The photo shows as soon as it is taken; the file and then the player's record follow it.
  const readPlayer = () => {
    const d = new Database(join(app.dataDir, "plexad.db"));
    try {
      return d.prepare("select snowflake, data from players where name = 'Cam Ada'").get();
    } finally {
      d.close();
    }
  };
  const row = await waitFor(
    () => {
      const r = readPlayer();
      return JSON.parse(r.data).avatarImage === saved[0] && r;
    },
    { message: "the photo as the player's avatar" },
  );
  assert.equal(row.snowflake, snowflake);
  assert.equal(JSON.parse(row.data).avatarImage, saved[0]);
  await app.findByText("Capturing photo for:", { tag: "p" });
  await shot("camera-photo.png");

  await press("Done");
  await waitFor(async () => !(await dialogOpen()), { message: "dialog closed" });
  await waitFor(() => app.exec(() => document.querySelector('main img[alt="Cam Ada avatar"]')?.getAttribute("src")?.startsWith("data:image/jpeg")), {
    message: "the new avatar in the player view",
  });
  await waitFor(() => counts().open === 0 && counts().opens === counts().closes, { message: "every open closed" });
});

for (const [how, close] of [
  ["the close button", () => app.click(`${dialog} button[aria-label="Close"]`)],
  ["Escape", () => app.keys(Keys.Escape)],
]) {
  test(`closing by ${how} stops the poll and the stream`, async () => {
    camera([desk()]);
    await openCapture();
    const { streamId } = await startPreview();
    await closeAndCheckStopped(close, streamId);
  });
}

const savedPhotos = () => {
  const images = join(app.dataDir, "images");
  return existsSync(images) ? readdirSync(images).filter((n) => n.includes("_camera_")).length : 0;
};

test("a slow camera held by one request at a time gives no frame error, and a capture waits its turn", async () => {
  camera([desk({ exclusive: true, delayMs: { read: 350 } })]);
  await openCapture();
  const { src, streamId } = await startPreview();
  await waitFor(async () => (await liveFrame()) !== src, { message: "a later frame", timeout: 15000 });
  const photos = savedPhotos();
  await press("Capture & Save Avatar");
  // While the photo is pending the button takes no second press: one photo, one file.
  const pressAgain = () =>
    app.exec(() => {
      const button = [...document.querySelectorAll("button")].find((b) => b.textContent.includes("Capture & Save Avatar"));
      button?.click();
      return button ? button.disabled : "answered";
    });
  assert.notEqual(await pressAgain(), false, "a second press was taken");
  await app.find('img[alt="Captured Photo"]', { timeout: 15000 });
  await waitFor(() => savedPhotos() > photos, { message: "the photo file" });
  assert.equal(await textShown("Frame error"), false);
  assert.equal(await textShown("Failed"), false);
  await closeAndCheckStopped(() => app.keys(Keys.Escape), streamId);
  assert.equal(savedPhotos(), photos + 1);
});

// The red band at the left edge of the fake's square, read from each frame the dialog showed.
const redBands = () =>
  app.execAsync(async () => {
    const reds = [];
    for (const src of window.__liveFrames) {
      const img = new Image();
      img.src = src;
      await img.decode();
      const canvas = document.createElement("canvas");
      canvas.width = img.width;
      canvas.height = img.height;
      const ctx = canvas.getContext("2d");
      ctx.drawImage(img, 0, 0);
      reds.push(ctx.getImageData(Math.floor(img.width / 32), Math.floor(img.height / 2), 1, 1).data[0]);
    }
    return reds;
  });

// Every frame the live view shows, in order.
const recordFrames = () =>
  app.exec(() => {
    window.__liveFrames = [];
    new MutationObserver(() => {
      const src = document.querySelector('img[alt="Live Camera Feed"]')?.getAttribute("src");
      if (src && src !== window.__liveFrames.at(-1)) window.__liveFrames.push(src);
    }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["src"] });
  });

test("a camera that starts slowly with dark first frames shows only settled frames, all from one stream", async () => {
  camera([desk({ delayMs: { start: 300 }, darkMs: 250, damageEvery: 3 })]);
  await openCapture();
  const before = counts();
  await recordFrames();
  const { streamId } = await startPreview();
  // Every third frame is damaged: the preview passes over them and never shows a frame error.
  await waitFor(() => app.exec(() => window.__liveFrames.length >= 9), { message: "nine frames", timeout: 30000 });
  assert.equal(await textShown("Frame error"), false);
  const reds = await redBands();
  assert.ok(
    reds.every((r) => r > 200),
    `a dark frame was shown: ${reds}`,
  );
  // One stream serves the frames (opened once; again only if the page fell silent for a second
  // on a loaded machine), where opening per frame would open more often than frames are shown.
  const opened = counts().opens - before.opens;
  assert.ok(opened >= 1 && opened <= reds.length / 3, `${opened} opens for ${reds.length} frames`);
  await closeAndCheckStopped(() => app.keys(Keys.Escape), streamId);
  assert.equal(counts().opens, counts().closes);
});

test("a camera node the user may not open shows as no camera, and standard error says why", async () => {
  camera([desk({ openErrno: 13, node: "/dev/video0" })]);
  await openCapture();
  assert.ok(await textShown("Select Camera (1 detected):"));
  assert.ok(await textShown("Current selection: No cameras detected"));
  await waitFor(() => app.stderr().includes("Cannot open camera node /dev/video0: Permission denied (os error 13)"), {
    message: "the line on standard error",
  });
  await app.keys(Keys.Escape);
  await waitFor(async () => !(await dialogOpen()), { message: "dialog closed" });
});

test("after a frame error, Retry brings the frames back", async () => {
  camera([desk({ fail: { read: "cable pulled" } })]);
  await openCapture();
  await press("Start Preview");
  await waitFor(() => textShown("Frame error: Failed to capture frame: cable pulled"), { message: "frame error", timeout: 15000 });
  await shot("camera-error.png");
  camera([desk()]);
  await press("Retry");
  await waitFor(liveFrame, { message: "frames again", timeout: 15000 });
  await app.keys(Keys.Escape);
  await waitFor(async () => !(await dialogOpen()), { message: "dialog closed" });
});
