// Answers too large for the script message's own reply reach the page from a shared copy; callers
// see exactly the text a small answer would have carried.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startApp, waitFor } from "./harness.mjs";

const DB = "sqlite:plexad.db";
// Texts that JSON writes in every way it can: escapes, two- to four-byte characters, a line
// separator that JavaScript once refused in strings, a replaced invalid byte.
const MIXED = 'Zoë "q" \\ \t\u0001 ☃ 💥 \u2028 end';
// Rows of a counting statement: the host builds them, nothing has to be inserted first.
const ROWS = `with recursive n(i) as (select 1 union all select i + 1 from n where i < ?)
  select i, ? || i as t, i * 0.5 as half, null as empty, cast(x'ff41' as text) as bad from n`;

let app;
before(async () => {
  app = await startApp();
  await waitFor(() => app.invoke("plugin:sql|load", { db: DB }).then((r) => r.ok), { message: "load" });
});
after(async () => {
  await app?.stop();
});

// The raw reply text of one call, and whether its answer came shared (the handler's own reply
// then only names it).
const rawCall = (cmd, args) =>
  app.execAsync(
    async (cmd, args) => {
      const message = JSON.stringify({ cmd, args });
      const first = await window.webkit.messageHandlers.plexadrome.postMessage(message);
      const text = await window.__plexadromeIpc.post(message);
      return { shared: typeof first !== "string", text };
    },
    cmd,
    args,
  );

test("a large select answers the very text of the same rows read in small parts", async () => {
  const total = 12000; // about 700 KB of rows as lists
  const part = 1000; // about 60 KB
  const whole = await rawCall("plugin:sql|select", { db: DB, query: ROWS, values: [total, MIXED], rows: "arrays" });
  assert.equal(whole.shared, true);
  assert.ok(whole.text.length > 256 * 1024, `${whole.text.length} characters`);
  const pieces = [];
  for (let from = 0; from < total; from += part) {
    const q = `select * from (${ROWS}) limit ? offset ?`;
    const small = await rawCall("plugin:sql|select", { db: DB, query: q, values: [total, MIXED, part, from], rows: "arrays" });
    assert.equal(small.shared, false);
    pieces.push(small.text.slice('{"ok":true,"value":['.length, -"]}".length));
  }
  assert.equal(whole.text, `{"ok":true,"value":[${pieces.join(",")}]}`);
  const rows = JSON.parse(whole.text).value;
  assert.deepEqual(rows[11999], [12000, `${MIXED}12000`, 6000, null, "\ufffdA"]);
});

test("large values, objects and failures keep their texts through the page's call", async () => {
  const name = `${MIXED} `.repeat(12000);
  const cases = [
    ["greet", { name }, { ok: true, value: `Hello, ${name}! Welcome to Plexadrome!` }],
    [`x${name}`, {}, { ok: false, error: `Command x${name} not found` }],
  ];
  for (const [cmd, args, answer] of cases) {
    const r = await rawCall(cmd, args);
    assert.equal(r.shared, true, cmd.slice(0, 30));
    assert.deepEqual(JSON.parse(r.text), answer, cmd.slice(0, 30));
  }
  // Rows as objects keep their keys in column order.
  const asObjects = await rawCall("plugin:sql|select", { db: DB, query: ROWS, values: [8000, "r"] });
  assert.equal(asObjects.shared, true);
  const objects = JSON.parse(asObjects.text).value;
  assert.equal(objects.length, 8000);
  assert.deepEqual(Object.keys(objects[7999]), ["i", "t", "half", "empty", "bad"]);
  assert.deepEqual(objects[7999], { i: 8000, t: "r8000", half: 4000, empty: null, bad: "\ufffdA" });
  // The page's call function resolves with the value and rejects with the text itself.
  await app.loadSource("web/shell/ipc.ts", "pageIpc");
  const viaInvoke = await app.execAsync(async (name) => {
    const value = await window.pageIpc.invoke("greet", { name });
    const error = await window.pageIpc.invoke(`x${name}`).then(
      () => "resolved",
      (e) => e,
    );
    return { value, error };
  }, name);
  assert.equal(viaInvoke.value, `Hello, ${name}! Welcome to Plexadrome!`);
  assert.equal(viaInvoke.error, `Command x${name} not found`);
});

test("windows reading large answers at the same time each get their own", async () => {
  const query = `select * from (${ROWS}) order by i desc`;
  const start = (marker) =>
    app.exec(
      (query, marker) => {
        const message = JSON.stringify({ cmd: "plugin:sql|select", args: { db: "sqlite:plexad.db", query, values: [20000, marker], rows: "arrays" } });
        window.__largeRead = window.__plexadromeIpc.post(message).then((t) => JSON.parse(t).value);
        return true;
      },
      query,
      marker,
    );
  const finish = () =>
    app.execAsync(async () => {
      const rows = await window.__largeRead;
      return { n: rows.length, first: rows[0][1], last: rows[rows.length - 1][1] };
    });
  const main = await app.currentWindow();
  assert.deepEqual(await app.invoke("create_display_window", { game: "7", width: 640, height: 480 }), { ok: true, value: null });
  const display = await app.switchToWindow("Plexadrome Display - 7 (1)");
  await app.waitForPage();
  await start("display-");
  await app.switchTo(main);
  await start("controller-");
  assert.deepEqual(await finish(), { n: 20000, first: "controller-20000", last: "controller-1" });
  await app.switchTo(display);
  assert.deepEqual(await finish(), { n: 20000, first: "display-20000", last: "display-1" });
  await app.closeWindow();
  await app.switchTo(main);
});

test("pages reloaded or closed while their large answers are on the way leave the host up and the next pages answered", async () => {
  // Long enough (some 9 MB of rows) that the page is gone before its answer is ready.
  const count = 150000;
  const args = { db: DB, query: ROWS, values: [count, MIXED], rows: "arrays" };
  const startLargeCall = () =>
    app.exec((args) => {
      window.__plexadromeIpc.post(JSON.stringify({ cmd: "plugin:sql|select", args }));
      return true;
    }, args);
  const main = await app.currentWindow();
  const cases = {
    async reloaded() {
      await startLargeCall();
      await app.post("/refresh");
      await app.waitForPage();
    },
    // The same label each time: a window opened again is not the page that called.
    async closed() {
      assert.deepEqual(await app.invoke("create_display_window", { width: 640, height: 480 }), { ok: true, value: null });
      await app.switchToWindow("Plexadrome Display - default (1)");
      await startLargeCall();
      await app.closeWindow();
      await app.switchTo(main);
    },
  };
  for (const [name, run] of Object.entries(cases)) {
    for (let round = 0; round < 4; round++) {
      const at = `${name}, round ${round}`;
      await run();
      const large = await app.invoke("plugin:sql|select", args);
      assert.equal(large.ok, true, `${at}: ${large.error}`);
      assert.deepEqual(large.value[count - 1], [count, `${MIXED}${count}`, count / 2, null, "\ufffdA"], at);
      assert.equal(app.exitStatus(), null, `${at}: the host ended`);
      assert.ok(app.hostPid(), `${at}: no host process`);
    }
  }
  assert.doesNotMatch(app.stderr(), /off the main thread/);
});
