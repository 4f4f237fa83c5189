import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp, waitFor, sleep, hostBinary, scaled, webProcesses } from "./harness.mjs";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

test("the controller window opens titled Plexadrome at 1024x800 on index.html", async () => {
  const [main] = await app.windowList();
  assert.equal(main.title, "Plexadrome");
  assert.equal(main.url, "plexadrome://localhost/index.html");
  assert.equal(await app.title(), "Plexadrome Controller");
  const size = await app.exec(() => [window.innerWidth, window.innerHeight]);
  assert.deepEqual(size, [1024, 800]);
  assert.equal((await app.windows()).length, 1);
});

test("greet round trip and the argument texts", async () => {
  const cases = [
    [{ name: "Ada" }, { ok: true, value: "Hello, Ada! Welcome to Plexadrome!" }],
    [{ name: "" }, { ok: true, value: "Hello, ! Welcome to Plexadrome!" }],
    [{ name: 5 }, { ok: false, error: "invalid args `name` for command `greet`: invalid type: integer `5`, expected a string" }],
    [{}, { ok: false, error: "invalid args `name` for command `greet`: command greet missing required key name" }],
    [{ name: null }, { ok: false, error: "invalid args `name` for command `greet`: invalid type: null, expected a string" }],
  ];
  for (const [args, answer] of cases) assert.deepEqual(await app.invoke("greet", args), answer, JSON.stringify(args));
});

test("the page-side call function resolves with the value and rejects with the text itself", async () => {
  const r = await app.execAsync(async () => {
    const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
    const unknown = await post("Greet", {});
    const acl = await post("plugin:tray|new", {});
    const malformed = await window.__plexadromeIpc.post("{not json").then((t) => JSON.parse(t));
    const noName = await window.__plexadromeIpc.post(JSON.stringify({ args: {} })).then((t) => JSON.parse(t));
    const alive = await post("greet", { name: "again" });
    return { unknown, acl, malformed, noName, alive };
  });
  assert.deepEqual(r.unknown, { ok: false, error: "Command Greet not found" });
  assert.deepEqual(r.acl, { ok: false, error: "plugin tray not found" });
  assert.equal(r.malformed.ok, false);
  assert.match(r.malformed.error, /^invalid IPC message/);
  assert.equal(r.noName.ok, false);
  assert.deepEqual(r.alive, { ok: true, value: "Hello, again! Welcome to Plexadrome!" });
  assert.deepEqual(await app.invoke("plugin:app|name"), { ok: true, value: "plexadrome" });
  assert.deepEqual(await app.invoke("plugin:app|version"), { ok: true, value: "0.1.2" });
  assert.deepEqual(await app.invoke("plugin:app|identifier"), { ok: true, value: "kordo" });
});

test("the window stays on the application's pages and opens no new windows", async () => {
  await app.exec(() => {
    window.open("https://example.com/", "_blank");
    const a = document.createElement("a");
    a.href = "https://example.com/";
    a.textContent = "away";
    document.body.appendChild(a);
    a.click();
  });
  await sleep(500);
  assert.equal(await app.url(), "plexadrome://localhost/index.html");
  assert.equal((await app.windows()).length, 1);
});

test("create_display_window opens a centred display and refuses a label in use", async () => {
  const r = await app.invoke("create_display_window", { game: "42", width: 1024, height: 800 });
  assert.deepEqual(r, { ok: true, value: null });
  await app.waitForStdout("Creating display window with URL: viewer.html?mode=display&game=42\n");
  await app.waitForStdout('Game parameter: "42", Display Index: 0\n');
  await waitFor(async () => (await app.windows()).length === 2, { message: "display window" });

  const again = await app.invoke("create_display_window", { game: "42", width: 1024, height: 800 });
  assert.deepEqual(again, { ok: false, error: "a window with label `display-42-0` already exists" });
  const bad = await app.invoke("create_display_window", { game: "4 2", width: 1024, height: 800 });
  assert.deepEqual(bad, {
    ok: false,
    error: "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.",
  });
  const badWidth = await app.invoke("create_display_window", { width: 1024.5, height: 800 });
  assert.equal(badWidth.ok, false);
  assert.match(badWidth.error, /^invalid args `width` for command `create_display_window`: invalid type: /);

  const main = await app.currentWindow();
  await app.switchToWindow("Plexadrome Display - 42 (1)");
  assert.equal(await app.url(), "plexadrome://localhost/viewer.html?mode=display&game=42");
  assert.equal(await app.title(), "Plexadrome Viewer");
  assert.deepEqual(await app.exec(() => [window.innerWidth, window.innerHeight]), [1024, 800]);
  // centred on the 1280x1024 test screen, and focused
  const rect = await app.windowRect();
  assert.deepEqual([rect.x, rect.y], [(1280 - rect.width) / 2, (1024 - rect.height) / 2]);
  assert.equal(await app.exec(() => document.hasFocus()), true);
  // display windows fall under the grants too
  assert.deepEqual(await app.invoke("plugin:app|name"), { ok: true, value: "plexadrome" });
  await app.switchTo(main);
  assert.equal((await app.windows()).length, 2);
});

// The program holds the script hash of each module it serves (built in from dist/); a module
// that no page runs, or a page's module without a hash, shows here.
test("the two pages run exactly the script modules whose hashes the program holds", async () => {
  const held = [...readFileSync(hostBinary, "latin1").matchAll(/'sha256-[A-Za-z0-9+/]{43}='/g)].map((m) => m[0]);
  const main = await app.currentWindow();
  // The display window's content is a module of its own, imported once the page has started.
  await app.switchToWindow("Plexadrome Display - 42 (1)");
  await app.findByText("Table not found");
  const run = new Map();
  for (const handle of await app.windows()) {
    await app.switchTo(handle);
    // The page's entry, its preloads and the preloads of what it imported since, as served.
    const modules = await app.execAsync(async () => {
      const urls = [...document.querySelectorAll('script[type="module"][src], link[rel="modulepreload"]')].map((e) => e.src || e.href);
      const hash = async (url) => {
        const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await (await fetch(url)).arrayBuffer()));
        return `'sha256-${btoa(String.fromCharCode(...digest))}'`;
      };
      return Promise.all(urls.map(async (url) => [new URL(url).pathname, await hash(url)]));
    });
    for (const [path, hash] of modules) run.set(path, hash);
  }
  await app.switchTo(main);
  const names = [...run.keys()].map((path) => path.replace(/^\/assets\/(.+)-[\w-]{8}\.js$/, "$1")).sort();
  assert.deepEqual(names, ["displaySlide", "displayTableWrapper", "main", "preload-helper", "viewer"]);
  assert.deepEqual([...run.values()].sort(), [...held].sort());
});

const CPU_PAINTING = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
const PAINTING_THREADS = "WEBKIT_SKIA_CPU_PAINTING_THREADS";
test(
  "pages are painted on the CPU by one thread unless the environment the program starts in says otherwise",
  { skip: [CPU_PAINTING, PAINTING_THREADS].some((v) => process.env[v] !== undefined) && "the painting is chosen here" },
  async () => {
    // What each web process of a host was started with, and its GPU painting threads.
    const painters = (host) =>
      webProcesses(host).map((pid) => {
        const env = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
        const threads = readdirSync(`/proc/${pid}/task`).map((t) => readFileSync(`/proc/${pid}/task/${t}/comm`, "utf8"));
        return {
          cpu: env.find((e) => e.startsWith(`${CPU_PAINTING}=`)),
          threads: env.find((e) => e.startsWith(`${PAINTING_THREADS}=`)),
          gpuWorkers: threads.filter((name) => name.startsWith("SkiaGPUWorker")).length,
        };
      });
    // A user's own choice stands; with GPU painting the page's first drawing starts its worker.
    const own = await startApp({ env: { [CPU_PAINTING]: "0" } });
    try {
      const seen = await waitFor(() => painters(own.hostPid()).find((p) => p.gpuWorkers > 0), { timeout: scaled(15000), message: "a GPU painting thread" });
      assert.equal(seen.cpu, `${CPU_PAINTING}=0`);
    } finally {
      await own.stop();
    }
    const ours = painters(app.hostPid());
    assert.ok(ours.length > 0);
    for (const p of ours) assert.deepEqual(p, { cpu: `${CPU_PAINTING}=1`, threads: `${PAINTING_THREADS}=1`, gpuWorkers: 0 });
  },
);

test("closing the controller keeps a display running; closing the last window exits 0", async () => {
  const main = await app.currentWindow();
  await app.closeWindow();
  await sleep(500);
  assert.equal(app.exitStatus(), null, "the host is still running");
  const handles = await app.windows();
  assert.equal(handles.length, 1);
  assert.notEqual(handles[0], main);
  await app.switchTo(handles[0]);
  assert.deepEqual(await app.invoke("greet", { name: "display" }), { ok: true, value: "Hello, display! Welcome to Plexadrome!" });
  await app.closeWindow().catch(() => {});
  assert.equal(await app.waitForExit(), 0);
  assert.match(app.stdout(), /Display window closed\n/);
  app.sessionId = null;
});

test("a start-up failure is reported on standard error with exit status 101", () => {
  const dataHome = mkdtempSync(join(tmpdir(), "plexadrome-nodisplay-"));
  const env = { ...process.env, XDG_DATA_HOME: dataHome };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const r = spawnSync(hostBinary, [], { env, encoding: "utf8", timeout: scaled(20000) });
  rmSync(dataHome, { recursive: true, force: true });
  assert.equal(r.status, 101);
  assert.match(r.stderr, /error while running application: /);
});
