// The SQL plugin as the pages use it in the real app: the database file it makes in the
// per-user folder, page round trips and refusals, a restart on the same data, a host killed
// in the middle of writes, and several windows writing at once.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor } from "./harness.mjs";
import { answerText, sqlContract } from "../web/support/sqlContract.mjs";

const DB = "sqlite:plexad.db";
// SHA-384 of the 1311-byte migration text (CR LF line ends).
const MIGRATION_SHA384 = "331836e0eeaa89262f91373bb227333b4fc387be632903d812024079dfbdd58c4b729882f4ec86effa783bd0a86d7f9a";

let app;
let dataHome;
before(async () => {
  app = await startApp();
  dataHome = app.dataHome;
});
after(async () => {
  await app?.stop();
});

const dbFile = () => join(app.dataDir, "plexad.db");
const readOnly = (fn) => {
  const file = new Database(dbFile(), { readonly: true, fileMustExist: true });
  try {
    return fn(file);
  } finally {
    file.close();
  }
};
const select = (query, values = []) => app.invoke("plugin:sql|select", { db: DB, query, values });
const execute = (query, values = []) => app.invoke("plugin:sql|execute", { db: DB, query, values });

test("the controller page's load makes plexad.db in the per-user folder, migrated once", async () => {
  await waitFor(() => existsSync(dbFile()), { message: "plexad.db" });
  assert.deepEqual(await app.invoke("plugin:sql|load", { db: DB }), { ok: true, value: DB });
  // A second load in the same process only opens the file again.
  assert.deepEqual(await app.invoke("plugin:sql|load", { db: DB }), { ok: true, value: DB });

  readOnly((file) => {
    const tables = file.prepare("select name from sqlite_master where type = 'table' order by name").pluck().all();
    assert.deepEqual(tables, ["_schema_migrations", "games", "players", "rosters", "scores", "sqlite_sequence"]);
    const columns = (t) => file.prepare(`select name from pragma_table_info('${t}') order by cid`).pluck().all();
    const stamps = ["created_at", "updated_at"];
    assert.deepEqual(columns("games"), ["id", "snowflake", "name", "description", "data", "roster", ...stamps]);
    assert.deepEqual(columns("players"), ["id", "snowflake", "name", "data", ...stamps]);
    assert.deepEqual(columns("rosters"), ["id", "snowflake", "name", "description", "allow", "deny", "opt_in", "opt_out", ...stamps]);
    assert.deepEqual(columns("scores"), ["id", "snowflake", "player", "game", "unit_id", "unit_type", "datum", ...stamps]);
    assert.equal(file.pragma("journal_mode", { simple: true }), "wal");
    assert.equal(file.pragma("encoding", { simple: true }), "UTF-8");

    const rows = file.prepare("select * from _schema_migrations").all();
    assert.equal(rows.length, 1);
    const [row] = rows;
    assert.equal(row.version, 1);
    assert.equal(row.description, "Create tables");
    assert.equal(row.success, 1);
    assert.ok(Buffer.isBuffer(row.checksum));
    assert.equal(row.checksum.length, 48);
    assert.equal(row.checksum.toString("hex"), MIGRATION_SHA384);
    assert.ok(row.execution_time > 0, `execution_time ${row.execution_time}`);
    assert.match(row.installed_on, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  });
});

test("values are bound and rows answered by the plugin's rules", async () => {
  const cases = [
    // [label, column, bound value, value read back, storage class]
    ["integer-valued number into an integer column", "datum", 3, 3, "integer"],
    ["fraction into an integer column", "datum", 2.5, 2.5, "real"],
    ["true into a text column", "unit_type", true, "true", "text"],
    ["false into a text column", "unit_type", false, "false", "text"],
    ["object into a text column", "unit_type", { a: 1, b: [2, "x"] }, '{"a":1,"b":[2,"x"]}', "text"],
    ["array into a text column", "unit_type", [1, "two"], '[1,"two"]', "text"],
    ["number into a text column", "unit_type", 7, "7.0", "text"],
    ["string into a text column", "unit_type", "flag", "flag", "text"],
  ];
  for (const [label, column, value, back, kind] of cases) {
    const row = { snowflake: "bind", player: "p", game: "bind-game", unit_id: 1, unit_type: "score", datum: 0, [column]: value };
    const ins = await execute("insert into scores (snowflake, player, game, unit_id, unit_type, datum) values (?, ?, ?, ?, ?, ?)", [
      row.snowflake,
      row.player,
      row.game,
      row.unit_id,
      row.unit_type,
      row.datum,
    ]);
    assert.equal(ins.ok, true, label);
    const [affected, id] = ins.value;
    assert.equal(affected, 1, label);
    const upd = await execute(`update scores set ${column} = ? where id = ?`, [value, id]);
    assert.deepEqual(upd, { ok: true, value: [1, id] }, label);
    const read = await select(`select ${column} as v, typeof(${column}) as t from scores where id = ?`, [id]);
    assert.deepEqual(read, { ok: true, value: [{ v: back, t: kind }] }, label);
  }

  // NULL both ways, and a BLOB as its byte values.
  const nul = await select("select ? as v, typeof(?) as t, x'00ff10' as b", [null, null]);
  assert.deepEqual(nul, { ok: true, value: [{ v: null, t: "null", b: [0, 255, 16] }] });

  // A multi-row insert answers its row count and the last row id.
  const two = await execute("insert into games (snowflake, name) values (?, ?), (?, ?)", ["g1", "Alpha", "g2", "Beta"]);
  assert.equal(two.ok, true);
  assert.equal(two.value[0], 2);
  const ids = await select("select id from games where snowflake in ('g1', 'g2') order by id");
  assert.equal(ids.value[1].id, two.value[1]);
});

test("row keys keep the order of the result columns in the page", async () => {
  const keys = await app.execAsync(async (db) => {
    const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
    const orders = [];
    for (const query of [
      "select id, name from games limit 1",
      "select name, id from games limit 1",
      "select updated_at, snowflake, data, id, name, roster, description, created_at from games limit 1",
      'select "id", "snowflake", "player", "game", "unit_id", "unit_type", "datum", "created_at", "updated_at" from scores limit 1',
    ]) {
      const r = await post("plugin:sql|select", { db, query, values: [] });
      orders.push(Object.keys(r.value[0]));
    }
    return orders;
  }, DB);
  assert.deepEqual(keys, [
    ["id", "name"],
    ["name", "id"],
    ["updated_at", "snowflake", "data", "id", "name", "roster", "description", "created_at"],
    ["id", "snowflake", "player", "game", "unit_id", "unit_type", "datum", "created_at", "updated_at"],
  ]);
});

test("a statement with a returning clause sent to select answers its rows", async () => {
  await execute("insert into players (snowflake, name) values (?, ?), (?, ?)", ["r1", "Gone1", "r2", "Gone2"]);
  const r = await select("delete from players where snowflake in (?, ?) returning snowflake, name", ["r1", "r2"]);
  assert.equal(r.ok, true);
  assert.deepEqual(r.value.map((row) => row.name).sort(), ["Gone1", "Gone2"]);
  assert.deepEqual(await select("select count(*) as n from players where snowflake in ('r1', 'r2')"), {
    ok: true,
    value: [{ n: 0 }],
  });
});

test("the plugin answers the cases of the page-side bridge's contract", async (t) => {
  // The reply's text itself: the driver does not keep the key order of the objects it hands back.
  const replyText = (cmd, args) => app.execAsync((c, a) => window.__plexadromeIpc.post(JSON.stringify({ cmd: c, args: a })), cmd, args);
  for (const [name, cmd, args, expected] of sqlContract) {
    await t.test(name, async () => assert.equal(answerText(JSON.parse(await replyText(cmd, args))), JSON.stringify(expected)));
  }
  // The host alone closes databases and keeps files; the refused loads made none.
  assert.deepEqual(await app.invoke("plugin:sql|close", { db: "sqlite:nope.db" }), { ok: false, error: "database sqlite:nope.db not loaded" });
  assert.equal(existsSync(join(app.dataHome, "x.db")), false);
  assert.equal(existsSync(join(app.dataDir, "a")), false);
  assert.ok(existsSync(join(app.dataDir, "contract.db")));
});

test("another bare file name opens a file of its own in the same folder, unmigrated", async () => {
  assert.deepEqual(await app.invoke("plugin:sql|load", { db: "sqlite:other.db" }), { ok: true, value: "sqlite:other.db" });
  assert.ok(existsSync(join(app.dataDir, "other.db")));
  const r = await app.invoke("plugin:sql|select", {
    db: "sqlite:other.db",
    query: "select name from sqlite_master",
    values: [],
  });
  assert.deepEqual(r, { ok: true, value: [] });
});

test("a second start on the same data keeps the rows and the one bookkeeping row", async () => {
  const mark = await execute("insert into games (snowflake, name, data) values (?, ?, ?)", ["keep", "Kept", { theme: "x" }]);
  assert.equal(mark.ok, true);
  const before = readOnly((f) => f.prepare("select * from _schema_migrations").all());
  await app.stop({ keepData: true });
  app = await startApp({ dataHome });
  assert.deepEqual(await app.invoke("plugin:sql|load", { db: DB }), { ok: true, value: DB });
  assert.deepEqual(await select("select name, data from games where snowflake = ?", ["keep"]), {
    ok: true,
    value: [{ name: "Kept", data: '{"theme":"x"}' }],
  });
  assert.deepEqual(await select("select count(*) as n from games where snowflake in ('g1', 'g2')"), { ok: true, value: [{ n: 2 }] });
  const after = readOnly((f) => f.prepare("select * from _schema_migrations").all());
  assert.deepEqual(after, before);
});

test("a host killed while the page writes keeps every acknowledged row and a sound file", async () => {
  const tag = `kill-${Date.now()}`;
  // Four writers in the page; each records an insert only once the plugin has answered it.
  await app.exec(
    (db, tag) => {
      window.__acked = [];
      const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
      const writer = async (w) => {
        for (let i = 0; ; i++) {
          const name = `${tag}-${w}-${i}`;
          const r = await post("plugin:sql|execute", {
            db,
            query: "insert into scores (snowflake, player, game, unit_id, unit_type, datum) values (?, ?, ?, ?, ?, ?)",
            values: [name, "p", tag, 1, "score", i],
          });
          if (!r.ok) throw new Error(r.error);
          window.__acked.push(name);
        }
      };
      for (let w = 0; w < 4; w++) writer(w);
      return true;
    },
    DB,
    tag,
  );
  await waitFor(async () => (await app.exec(() => window.__acked.length)) >= 200, { timeout: 30000, message: "200 acknowledged inserts" });
  const acked = await app.exec(() => window.__acked.slice());
  const pid = app.hostPid();
  assert.ok(pid, "host pid");
  process.kill(pid, "SIGKILL");
  assert.equal(await app.waitForExit(), 137);
  await app.stop({ keepData: true });

  app = await startApp({ dataHome });
  const stored = await select("select snowflake from scores where game = ?", [tag]);
  assert.equal(stored.ok, true);
  const present = new Set(stored.value.map((r) => r.snowflake));
  const lost = acked.filter((name) => !present.has(name));
  assert.deepEqual(lost, [], `${lost.length} of ${acked.length} acknowledged rows lost`);
  assert.deepEqual(await select("pragma integrity_check"), { ok: true, value: [{ integrity_check: "ok" }] });
  readOnly((f) => assert.equal(f.pragma("integrity_check", { simple: true }), "ok"));
});

test("two windows inserting at once lose no row", async () => {
  const N = 300;
  const main = await app.currentWindow();
  assert.deepEqual(await app.invoke("create_display_window", { game: "x", width: 400, height: 300 }), { ok: true, value: null });
  const display = await app.switchToWindow("Plexadrome Display - x (1)");
  await app.waitForPage();
  assert.deepEqual(await app.invoke("plugin:sql|load", { db: DB }), { ok: true, value: DB });

  // Both pages start at the same wall-clock moment and keep eight inserts in flight each.
  const start = Date.now() + 1500;
  const launch = (who) =>
    app.exec(
      (db, who, n, start) => {
        window.__run = { ids: [], errors: [], done: false };
        const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
        let next = 0;
        const lane = async () => {
          while (next < n) {
            const i = next++;
            const r = await post("plugin:sql|execute", {
              db,
              query: "insert into scores (snowflake, player, game, unit_id, unit_type, datum) values (?, ?, ?, ?, ?, ?)",
              values: [`${who}-${i}`, who, "both", 1, "score", i],
            });
            if (r.ok) window.__run.ids.push(r.value[1]);
            else window.__run.errors.push(r.error);
          }
        };
        setTimeout(() => Promise.all(Array.from({ length: 8 }, lane)).then(() => (window.__run.done = true)), start - Date.now());
        return true;
      },
      DB,
      who,
      N,
      start,
    );
  await launch("display");
  await app.switchTo(main);
  await launch("main");

  const results = {};
  for (const [who, handle] of [
    ["main", main],
    ["display", display],
  ]) {
    await app.switchTo(handle);
    results[who] = await waitFor(
      async () => {
        const r = await app.exec(() => window.__run);
        return r.done ? r : null;
      },
      { timeout: 60000, message: `${who} inserts` },
    );
    assert.deepEqual(results[who].errors, [], who);
    assert.equal(results[who].ids.length, N, who);
  }
  const allIds = [...results.main.ids, ...results.display.ids];
  assert.equal(new Set(allIds).size, 2 * N, "every insert got a row id of its own");

  const counts = await select("select player, count(*) as n, count(distinct snowflake) as d from scores where game = 'both' group by player order by player");
  assert.deepEqual(counts, {
    ok: true,
    value: [
      { player: "display", n: N, d: N },
      { player: "main", n: N, d: N },
    ],
  });
  // The two runs overlapped: each window's row ids interleave with the other's.
  const order = await select("select player from scores where game = 'both' order by id");
  const switches = order.value.reduce((n, r, i, a) => n + (i > 0 && a[i - 1].player !== r.player ? 1 : 0), 0);
  assert.ok(switches > 10, `the windows' inserts interleaved (${switches} switches)`);
  readOnly((f) => assert.equal(f.prepare("select count(*) from scores where game = 'both'").pluck().get(), 2 * N));
});
