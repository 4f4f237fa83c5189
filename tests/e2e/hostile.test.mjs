// Hostile input from a page, in the real app: deep and huge messages, statements that never end,
// special files planted in the images folder, a killed web process. The host answers, lives,
// keeps answering everyone else, and ends when its last window closes.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor, sleep } from "./harness.mjs";

const DB = "sqlite:plexad.db";
const FOREVER = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS n FROM c";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

// Posts raw message texts from the page, built there (they are too large to hand over), one
// after the other; answers their envelopes.
const postAll = (build, ...args) =>
  app.execAsync(
    async (src, a) => {
      const out = [];
      for (const text of eval(src)(...a)) out.push(JSON.parse(await window.__plexadromeIpc.post(text)));
      return out;
    },
    build.toString(),
    args,
  );

test("a message nested 100,000 deep is refused, whatever the command, and the host lives", async () => {
  const answers = await postAll(() => {
    const deep = "[".repeat(100000) + "]".repeat(100000);
    return [
      `{"cmd":"greet","args":{"name":"x","deep":${deep}}}`,
      `{"cmd":"no_such_command","args":{"deep":${deep}}}`,
      `{"cmd":"plugin:sql|select","args":{"db":"sqlite:plexad.db","query":"SELECT ?","values":[${deep}]}}`,
      `{"cmd":"greet","args":{"name":"after"}}`,
    ];
  });
  const refused = { ok: false, error: "invalid IPC message: nested deeper than 512 levels" };
  assert.deepEqual(answers, [refused, refused, refused, { ok: true, value: "Hello, after! Welcome to Plexadrome!" }]);
  assert.equal(app.exitStatus(), null);
});

test("messages of 100,000 and 400,000 keys are answered, and so is every other call", async () => {
  const answers = await postAll(() => {
    const keys = (n) => Array.from({ length: n }, (_, i) => `"k${i}":${i}`).join(",");
    return [
      `{"cmd":"greet","args":{"name":"Ada",${keys(100000)}}}`,
      `{"cmd":"greet","args":{${keys(400000)},"name":"Bo"}}`,
      `{"cmd":"plugin:sql|select","args":{"db":"sqlite:plexad.db","query":"SELECT ? AS v","values":[1],${keys(100000)}}}`,
    ];
  });
  assert.deepEqual(answers, [
    { ok: true, value: "Hello, Ada! Welcome to Plexadrome!" },
    { ok: true, value: "Hello, Bo! Welcome to Plexadrome!" },
    { ok: true, value: [{ v: 1 }] },
  ]);
  // Calls sent while a large message is read are answered too, each exactly once.
  const r = await app.execAsync(async () => {
    const post = (t) => window.__plexadromeIpc.post(t).then(JSON.parse);
    const keys = Array.from({ length: 200000 }, (_, i) => `"k${i}":${i}`).join(",");
    const big = post(`{"cmd":"greet","args":{"name":"big",${keys}}}`);
    const small = await Promise.all(Array.from({ length: 20 }, (_, i) => post(`{"cmd":"greet","args":{"name":"s${i}"}}`)));
    return { big: await big, small: small.map((a) => a.value) };
  });
  assert.deepEqual(r.big, { ok: true, value: "Hello, big! Welcome to Plexadrome!" });
  assert.deepEqual(
    r.small,
    Array.from({ length: 20 }, (_, i) => `Hello, s${i}! Welcome to Plexadrome!`),
  );
});

test("special files and links in the images folder are read failures, and the other commands go on", async () => {
  const images = join(app.dataDir, "images");
  mkdirSync(images, { recursive: true });
  execFileSync("mkfifo", [join(images, "pipe.png")]);
  symlinkSync("/dev/zero", join(images, "zero.png"));
  writeFileSync(join(app.dataHome, "outside.png"), "secret");
  symlinkSync(join(app.dataHome, "outside.png"), join(images, "away.png"));
  // What a save killed mid-write by an earlier process leaves behind.
  const dead = spawnSync("true").pid;
  const left = `.save-${dead}-0123456789abcdef.tmp`;
  writeFileSync(join(images, left), "half a picture");

  const data = (fileName) => app.invoke("get_background_image_data", { fileName });
  const notRegular = { ok: false, error: "Failed to read image file: not a regular file" };
  const link = { ok: false, error: "Failed to read image file: Too many levels of symbolic links (os error 40)" };
  // Several reads of the FIFO at once: none of them may hold a thread of the blocking pool.
  const fifo = await Promise.all(Array.from({ length: 20 }, () => data("pipe.png")));
  for (const a of fifo) assert.deepEqual(a, notRegular);
  assert.deepEqual(await data("zero.png"), link);
  assert.deepEqual(await data("away.png"), link);

  assert.deepEqual(await app.invoke("get_background_image_path", { fileName: "a.png" }), { ok: true, value: join(images, "a.png") });
  assert.deepEqual(await app.invoke("plugin:sql|select", { db: DB, query: "SELECT 2 AS v", values: [] }), {
    ok: true,
    value: [{ v: 2 }],
  });
  assert.deepEqual(await app.invoke("save_background_image", { fileName: "a.png", imageData: "Zm9v" }), {
    ok: true,
    value: join(images, "a.png"),
  });
  assert.ok(!existsSync(join(images, left)), "the killed save's temporary file is gone");
  assert.deepEqual(readdirSync(images).sort(), ["a.png", "away.png", "pipe.png", "zero.png"]);
  assert.deepEqual(await data("a.png"), { ok: true, value: "data:image/png;base64,Zm9v" });
});

test("with the SQL pool saturated the other commands answer, and closing the last window ends the process", async () => {
  const own = await startApp();
  try {
    const file = join(own.dataDir, "plexad.db");
    await waitFor(() => existsSync(file), { message: "plexad.db" });
    // Another program holds the write lock: the page's inserts wait on it.
    const other = new Database(file);
    other.exec("BEGIN IMMEDIATE");
    await own.execAsync((forever) => {
      const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then(JSON.parse);
      window.__stuck = [];
      for (let i = 0; i < 8; i++) window.__stuck.push(post("plugin:sql|select", { db: "sqlite:plexad.db", query: forever, values: [] }));
      for (let i = 0; i < 2; i++)
        window.__stuck.push(
          post("plugin:sql|execute", {
            db: "sqlite:plexad.db",
            query: "INSERT INTO players (snowflake, name) VALUES (?, 'Waiting')",
            values: [String(i)],
          }),
        );
      return true;
    }, FOREVER);
    await sleep(300);

    assert.deepEqual(await own.invoke("greet", { name: "Ada" }), { ok: true, value: "Hello, Ada! Welcome to Plexadrome!" });
    assert.deepEqual(await own.invoke("save_background_image", { fileName: "s.png", imageData: "Zm9v" }), {
      ok: true,
      value: join(own.dataDir, "images", "s.png"),
    });
    assert.deepEqual(await own.invoke("get_background_image_data", { fileName: "s.png" }), {
      ok: true,
      value: "data:image/png;base64,Zm9v",
    });
    assert.deepEqual(await own.invoke("create_display_window", { game: "9", width: 1024, height: 800 }), { ok: true, value: null });
    assert.deepEqual(await own.invoke("plugin:window|is_fullscreen", {}), { ok: true, value: false });

    // Close every window while the statements run: the process ends on its own.
    for (const handle of await own.windows()) {
      await own.switchTo(handle);
      await own.closeWindow().catch(() => {});
    }
    own.sessionId = null;
    assert.equal(await own.waitForExit(20000), 0);
    other.exec("ROLLBACK");
    assert.equal(other.pragma("integrity_check", { simple: true }), "ok");
    assert.equal(other.prepare("SELECT count(*) FROM players WHERE name = 'Waiting'").pluck().get(), 0);
    other.close();
  } finally {
    await own.stop();
  }
});

// The host's web processes: the pages' renderers (the network process is left alone).
function webProcesses() {
  const out = execFileSync("ps", ["-o", "pid=,comm=", "--ppid", String(app.hostPid())], { encoding: "utf8" });
  return out
    .trim()
    .split("\n")
    .map((l) => l.trim().split(/\s+/))
    .filter(([, comm]) => comm?.startsWith("WebKitWebProces"))
    .map(([pid]) => Number(pid));
}

// Last: a page crash ends the WebDriver session, so the host is watched from outside from then on.
test("windows whose web processes are killed load their pages again; a display comes back showing its game", async () => {
  const logoRead = "Getting background image data for: crash-logo.png\n";
  const opened = await app.execAsync(async () => {
    const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then(JSON.parse);
    await post("save_background_image", { fileName: "crash-logo.png", imageData: "iVBORw0KGgo=" });
    const data = JSON.stringify({
      media: { logoImage: "crash-logo.png" },
      displays: [{ title: "Crash Cup", rows: 5, category: "table" }],
    });
    await post("plugin:sql|execute", {
      db: "sqlite:plexad.db",
      query: "INSERT INTO games (snowflake, name, description, data) VALUES ('777', 'Crash Cup', '', ?)",
      values: [data],
    });
    return post("create_display_window", { game: "777", displayIndex: 0, width: 1024, height: 800 });
  });
  assert.deepEqual(opened, { ok: true, value: null });
  await app.waitForStdout(logoRead, 15000);
  const count = (text) => app.stdout().split(text).length - 1;
  const readsBefore = count(logoRead);

  const killed = webProcesses();
  assert.ok(killed.length >= 1, "the pages have web processes");
  for (const pid of killed) process.kill(pid, "SIGKILL");

  for (const [label, address] of [
    ["main", "plexadrome://localhost/index.html"],
    ["display-777-0", "plexadrome://localhost/viewer.html?mode=display&game=777&displayIndex=0"],
  ]) {
    await waitFor(() => app.stderr().includes(`The web process of window ${label} crashed; loading ${address} again\n`), {
      timeout: 15000,
      message: `${label} reloading`,
    });
  }
  // The display page runs again: it reads its game and asks the host for the game's logo.
  await waitFor(() => count(logoRead) > readsBefore, { timeout: 30000, message: "the display asking for its logo again" });
  await waitFor(() => webProcesses().some((pid) => !killed.includes(pid)), { message: "new web processes" });
  assert.equal(app.exitStatus(), null, "the host lives");
});
