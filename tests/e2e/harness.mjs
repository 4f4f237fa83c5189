// End-to-end harness: starts the real host under WebKitWebDriver and drives its windows.
//
//   import { startApp } from "./harness.mjs";
//   const app = await startApp();              // fresh XDG_DATA_HOME, window "main" loaded
//   await app.invoke("greet", { name: "Ada" }) // -> { ok: true, value: "Hello, Ada! ..." }
//   await app.click("button.create"); await app.type("input[name=name]", "Zed");
//   await app.screenshot("/tmp/main.png");
//   await app.execAsync(async () => (await window.__dataLayer()).useGameStore.getState().games)
//   await app.stop();                          // ends the session and the host
//
// Needs an X display (run the tests under `xvfb-run -a`), WebKitWebDriver (webkit2gtk-driver)
// and the built host (build/plexadrome, or PLEXADROME_BIN). PLEXADROME_TIMEOUT_SCALE stretches
// every wait for a loaded machine.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, chmodSync, readFileSync, existsSync, rmSync, mkdirSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { createServer } from "node:net";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../..");
export const hostBinary = process.env.PLEXADROME_BIN ?? join(repoRoot, "build", "plexadrome");

function freePort() {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.unref();
    srv.on("error", rej);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => res(port));
    });
  });
}

/** The web processes under the host, to find each window's by the one that appears with it. */
export function webProcesses(root) {
  const children = new Map();
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push({ pid: Number(pid), name });
    } catch {
      // The process ended while the list was read.
    }
  }
  const found = [];
  const walk = (pid) => {
    for (const c of children.get(pid) ?? []) {
      if (c.name.startsWith("WebKitWebProces")) found.push(c.pid);
      walk(c.pid);
    }
  };
  walk(root);
  return found;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * How much longer every wait of the harness and the benchmarks may take, from the one setting
 * PLEXADROME_TIMEOUT_SCALE (say 4 on a loaded two-core machine); 1 when unset.
 */
export const timeoutScale = (() => {
  const text = process.env.PLEXADROME_TIMEOUT_SCALE ?? "";
  if (text === "") return 1;
  const scale = Number(text);
  if (!Number.isFinite(scale) || scale <= 0) throw new Error(`PLEXADROME_TIMEOUT_SCALE must be a positive number, not "${text}"`);
  return scale;
})();
export const scaled = (ms) => Math.round(ms * timeoutScale);

export async function waitFor(fn, { timeout = 10000, interval = 50, message = "condition" } = {}) {
  const end = Date.now() + scaled(timeout);
  let last;
  for (;;) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${message}` + (last instanceof Error ? `: ${last.message}` : ""));
    await sleep(interval);
  }
}

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

// Set up in the page before each function the tests run there. `await window.__dataLayer()`
// answers the page's own data layer, stores and all: the shared module that carries it, which
// both pages preload.
const pageHelpers = `window.__dataLayer ??= () => {
  const link = document.querySelector('link[rel="modulepreload"][href*="/assets/displaySlide-"]');
  return link ? import(link.href) : Promise.reject(new Error("this page preloads no data layer"));
};`;

// WebDriver key codes for special keys.
export const Keys = {
  Enter: "\uE007",
  Escape: "\uE00C",
  Tab: "\uE004",
  Backspace: "\uE003",
  Shift: "\uE008",
  Control: "\uE009",
  ArrowDown: "\uE015",
  ArrowUp: "\uE013",
};

class App {
  constructor({ driver, port, dataHome, exitFile, output }) {
    this.driver = driver;
    this.base = `http://127.0.0.1:${port}`;
    this.dataHome = dataHome;
    this.dataDir = join(dataHome, "kordo");
    this.exitFile = exitFile;
    this.output = output;
    this.sessionId = null;
  }

  async #request(method, path, body) {
    const url = this.sessionId ? `${this.base}/session/${this.sessionId}${path}` : `${this.base}${path}`;
    const res = await fetch(url, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json().catch(() => ({}));
    if (!res.ok || (json.value && json.value.error)) {
      const v = json.value ?? {};
      const err = new Error(`${method} ${path}: ${v.error ?? res.status}: ${v.message ?? ""}`);
      err.webdriver = v.error;
      throw err;
    }
    return json.value;
  }
  get(path) {
    return this.#request("GET", path);
  }
  post(path, body = {}) {
    return this.#request("POST", path, body);
  }
  delete(path) {
    return this.#request("DELETE", path);
  }

  /** Everything the host (and the driver) wrote to standard output so far. */
  stdout() {
    return this.output.stdout;
  }
  stderr() {
    return this.output.stderr;
  }
  async waitForStdout(pattern, timeout = 10000) {
    return waitFor(() => (typeof pattern === "string" ? this.stdout().includes(pattern) : pattern.test(this.stdout())), {
      timeout,
      message: `stdout ${pattern}`,
    });
  }

  // ---- windows ----
  windows() {
    return this.get("/window/handles");
  }
  currentWindow() {
    return this.get("/window");
  }
  switchTo(handle) {
    return this.post("/window", { handle });
  }
  title() {
    return this.get("/title");
  }
  url() {
    return this.get("/url");
  }
  navigate(url) {
    return this.post("/url", { url });
  }
  /** [{handle, title, url}] of every open window; leaves the current window selected. */
  async windowList() {
    const current = await this.currentWindow().catch(() => null);
    const out = [];
    for (const handle of await this.windows()) {
      await this.switchTo(handle);
      out.push({ handle, title: await this.#nativeTitle(), url: await this.url() });
    }
    if (current) await this.switchTo(current).catch(() => {});
    return out;
  }
  async #nativeTitle() {
    // The page title differs from the window's own title: ask the host.
    const r = await this.invoke("plugin:window|title", {});
    return r.ok ? r.value : await this.title();
  }
  /** Switches to the window whose native title matches and answers its handle. */
  async switchToWindow(match, timeout = 10000) {
    return waitFor(
      async () => {
        for (const w of await this.windowList()) {
          if (typeof match === "string" ? w.title === match : match.test(w.title)) {
            await this.switchTo(w.handle);
            return w.handle;
          }
        }
        return null;
      },
      { timeout, message: `window ${match}` },
    );
  }
  windowRect() {
    return this.get("/window/rect");
  }
  /** Closes the current window as its close button would. */
  closeWindow() {
    return this.delete("/window");
  }

  // ---- scripts ----
  /** The longest a page script may run before the driver gives up on it (30 s unless set). */
  setScriptTimeout(ms) {
    return this.post("/timeouts", { script: scaled(ms) });
  }
  exec(script, ...args) {
    return this.post("/execute/sync", { script: typeof script === "function" ? `${pageHelpers} return (${script})(...arguments)` : script, args });
  }
  /** Runs an async function in the page and answers its result. */
  execAsync(fn, ...args) {
    const body =
      typeof fn === "function"
        ? `${pageHelpers} const done = arguments[arguments.length - 1];
           Promise.resolve().then(() => (${fn})(...Array.prototype.slice.call(arguments, 0, -1)))
             .then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: typeof e === "string" ? e : String(e && e.stack || e) }));`
        : fn;
    return this.post("/execute/async", { script: body, args }).then((r) => {
      if (typeof fn !== "function") return r;
      if (!r.ok) throw new Error(`page script failed: ${r.e}`);
      return r.v;
    });
  }
  /** Calls a host command from the current page: {ok, value} or {ok: false, error}. */
  invoke(cmd, args = {}) {
    return this.execAsync((c, a) => window.__plexadromeIpc.post(JSON.stringify({ cmd: c, args: a })).then((t) => JSON.parse(t)), cmd, args);
  }
  /**
   * Bundles a front-end source module (a path under the repository) and loads it into the
   * current page as window[globalName], beside the page's own modules.
   */
  async loadSource(entry, globalName) {
    const { build } = await import("esbuild");
    const out = await build({
      entryPoints: [join(repoRoot, entry)],
      bundle: true,
      write: false,
      format: "iife",
      globalName,
      target: "es2022",
    });
    await this.exec(`${out.outputFiles[0].text}\nwindow[${JSON.stringify(globalName)}] = ${globalName}; return true;`);
  }
  waitForPage(timeout = 15000) {
    return waitFor(() => this.exec(() => document.readyState === "complete" && !!document.getElementById("root")?.firstChild), {
      timeout,
      message: "page render",
    });
  }

  // ---- elements ----
  async find(selector, { timeout = 5000 } = {}) {
    return waitFor(
      async () => {
        const r = await this.post("/element", { using: "css selector", value: selector }).catch((e) => {
          if (e.webdriver === "no such element") return null;
          throw e;
        });
        return r && { element: r[ELEMENT] };
      },
      { timeout, message: `element ${selector}` },
    );
  }
  async findAll(selector) {
    const r = await this.post("/elements", { using: "css selector", value: selector });
    return r.map((e) => ({ element: e[ELEMENT] }));
  }
  /** Finds an element by its visible text (XPath contains on normalised text). */
  async findByText(text, { tag = "*", timeout = 5000 } = {}) {
    const xpath = `//${tag}[contains(normalize-space(.), ${JSON.stringify(text)}) and not(.//${tag}[contains(normalize-space(.), ${JSON.stringify(text)})])]`;
    return waitFor(
      async () => {
        const r = await this.post("/element", { using: "xpath", value: xpath }).catch((e) => {
          if (e.webdriver === "no such element") return null;
          throw e;
        });
        return r && { element: r[ELEMENT] };
      },
      { timeout, message: `text ${text}` },
    );
  }
  // Elements are handed around as {element: id}; a plain string is a CSS selector.
  async #id(target) {
    if (typeof target === "string") return (await this.find(target)).element;
    return target.element;
  }
  async click(target) {
    const id = await this.#id(target);
    await this.post(`/element/${id}/click`);
    return { element: id };
  }
  async type(target, text) {
    const id = await this.#id(target);
    await this.post(`/element/${id}/value`, { text });
    return { element: id };
  }
  async clear(target) {
    const id = await this.#id(target);
    await this.post(`/element/${id}/clear`);
  }
  async text(target) {
    return this.get(`/element/${await this.#id(target)}/text`);
  }
  async attribute(target, name) {
    return this.get(`/element/${await this.#id(target)}/attribute/${name}`);
  }
  async property(target, name) {
    return this.get(`/element/${await this.#id(target)}/property/${name}`);
  }
  /** Real key events: steps are strings (typed key by key) or {pause: ms}. */
  async keys(...steps) {
    const actions = [];
    for (const s of steps) {
      if (typeof s === "object" && "pause" in s) actions.push({ type: "pause", duration: s.pause });
      else for (const ch of s) actions.push({ type: "keyDown", value: ch }, { type: "keyUp", value: ch });
    }
    await this.post("/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    await this.delete("/actions").catch(() => {});
  }
  /** Moves the pointer over an element (or to viewport coordinates) and optionally presses. */
  async pointer({ element, x = 0, y = 0, click = false }) {
    const origin = element ? { [ELEMENT]: await this.#id(element) } : "viewport";
    const actions = [{ type: "pointerMove", duration: 0, origin, x, y }];
    if (click) actions.push({ type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 });
    await this.post("/actions", { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }] });
    await this.delete("/actions").catch(() => {});
  }
  async screenshot(path) {
    const b64 = await this.get("/screenshot");
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, Buffer.from(b64, "base64"));
    return path;
  }

  // ---- the host process ----
  /** PID of the running host (a child of the launcher script), or null. */
  hostPid() {
    try {
      const out = execFileSync("pgrep", ["-f", "-x", `${hostBinary}`], { encoding: "utf8" })
        .trim()
        .split("\n");
      const mine = out.filter((pid) => {
        try {
          return readFileSync(`/proc/${pid}/environ`, "utf8").includes(`XDG_DATA_HOME=${this.dataHome}`);
        } catch {
          return false;
        }
      });
      return mine.length ? Number(mine[0]) : null;
    } catch {
      return null;
    }
  }
  /** The host's exit status once it has ended (written by the launcher script), else null. */
  exitStatus() {
    return existsSync(this.exitFile) ? Number(readFileSync(this.exitFile, "utf8").trim()) : null;
  }
  waitForExit(timeout = 15000) {
    return waitFor(() => (this.exitStatus() !== null ? { status: this.exitStatus() } : null), { timeout, message: "host exit" }).then((r) => r.status);
  }

  async stop({ keepData = false } = {}) {
    if (this.sessionId) {
      await this.delete("").catch(() => {});
      this.sessionId = null;
    }
    const pid = this.hostPid();
    if (pid) {
      try {
        process.kill(pid, "SIGTERM");
      } catch {
        // Ended already.
      }
    }
    this.driver.kill("SIGTERM");
    await new Promise((r) => (this.driver.exitCode !== null ? r() : this.driver.once("exit", r)));
    if (!keepData) rmSync(this.dataHome, { recursive: true, force: true });
  }
}

/**
 * Starts the host under WebKitWebDriver. Options: dataHome (reuse a data folder, e.g. for a
 * second start), env (extra environment for the host), waitForPage (default true).
 */
export async function startApp({ dataHome, env = {}, waitForPage = true, binary = hostBinary } = {}) {
  if (!existsSync(binary)) throw new Error(`host not built: ${binary}`);
  dataHome ??= mkdtempSync(join(tmpdir(), "plexadrome-e2e-"));
  mkdirSync(dataHome, { recursive: true });
  const runDir = mkdtempSync(join(tmpdir(), "plexadrome-run-"));
  const exitFile = join(runDir, "exit-status");
  const launcher = join(runDir, "plexadrome-launcher");
  // The driver starts this script as the browser; it records the host's own exit status.
  writeFileSync(launcher, `#!/bin/sh\n"${binary}" "$@"\necho $? > "${exitFile}"\n`);
  chmodSync(launcher, 0o755);

  const port = await freePort();
  const output = { stdout: "", stderr: "" };
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: { ...process.env, PLEXADROME_AUTOMATION: "1", XDG_DATA_HOME: dataHome, NO_AT_BRIDGE: "1", ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  driver.stdout.on("data", (d) => (output.stdout += d));
  driver.stderr.on("data", (d) => (output.stderr += d));
  const app = new App({ driver, port, dataHome, exitFile, output });
  await waitFor(() => fetch(`http://127.0.0.1:${port}/status`).then((r) => r.ok), { timeout: 10000, message: "WebKitWebDriver" });
  app.sessionRequestedAt = performance.now();
  const session = await app.post("/session", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: launcher, args: [] } } },
  });
  app.sessionId = session.sessionId;
  await app.setScriptTimeout(30000);
  if (waitForPage) await app.waitForPage();
  return app;
}
