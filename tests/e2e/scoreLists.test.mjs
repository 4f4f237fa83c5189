// Kept score lists in the real app: the controller saves scores, a display window of the game
// reloads its list 50 ms after each "score-updated" (as its table does) and on its timer, and
// after every event, a delete by unit and another program's writes its list is the file's.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor } from "./harness.mjs";

const FULL_READ =
  'select "id", "snowflake", "player", "game", "unit_id", "unit_type", "datum", "created_at", "updated_at" from "scores" where "scores"."game" = ? order by "scores"."created_at" asc';
const GAME = "4242";
const UNITS = [7001, 7002];

let app;
let main;
let display;
let file;
const fileList = () => file.prepare(FULL_READ).all(GAME);

before(async () => {
  app = await startApp();
  main = await app.currentWindow();
  await waitFor(() => app.invoke("plugin:sql|load", { db: "sqlite:plexad.db" }).then((r) => r.ok), { message: "load" });
  file = new Database(join(app.dataDir, "plexad.db"), { timeout: 5000 });
  // A history the display reads once in full when it opens.
  const insert = file.prepare("insert into scores (snowflake, player, game, unit_id, unit_type, datum, created_at) values (?, ?, ?, ?, 'score', ?, ?)");
  file.transaction(() => {
    for (let i = 0; i < 3000; i++) {
      const at = new Date(Date.UTC(2025, 0, 1) + Math.floor(i / 3) * 1000).toISOString().slice(0, 19).replace("T", " ");
      insert.run(`h${i}`, `p${i % 40}`, GAME, UNITS[i % 2], (i * 37) % 500, at);
    }
  })();
});
after(async () => {
  file?.close();
  await app?.stop();
});

// Each fetch the display makes is recorded with the list it left, so that the test can compare
// that list with the file while nothing else writes.
async function armDisplay() {
  await app.execAsync(async (game) => {
    const d = await window.__dataLayer();
    const store = d.useScoreStore;
    window.__fetches = [];
    window.__fetch = async (why) => {
      await store.getState().fetchScoresByGame(game);
      const s = store.getState();
      // A copy: the store changes a game's list in place as rows come and go.
      window.__fetches.push({ why, list: s.gameScores[game]?.slice(), error: s.error });
    };
    window.__plexadromeIpc.subscribe((event, payload) => {
      const p = JSON.parse(payload);
      if (event === "score-updated" && p.gameId === game) setTimeout(() => window.__fetch(p.score.snowflake), 50);
    });
    const r = JSON.parse(await window.__plexadromeIpc.post(JSON.stringify({ cmd: "plugin:event|listen", args: { event: "score-updated", handler: 1 } })));
    if (!r.ok) throw new Error(r.error);
    await window.__fetch("start");
  }, GAME);
}
const fetches = () => app.exec(() => window.__fetches.map((f) => ({ why: f.why, n: f.list?.length, error: f.error })));
const lastList = () => app.exec(() => window.__fetches.at(-1).list);
const waitForFetches = (n, message) => waitFor(async () => ((await app.exec(() => window.__fetches.length)) >= n ? true : null), { message, timeout: 20000 });

async function inController(fn, ...args) {
  await app.switchTo(main);
  try {
    return await app.execAsync(fn, ...args);
  } finally {
    await app.switchTo(display);
  }
}
const save = (data) =>
  inController(
    async (game, data) => {
      const d = await window.__dataLayer();
      const store = d.useScoreStore.getState();
      return Promise.all(data.map(([unit, datum]) => store.createScore({ game, player: "p1", unit_id: unit, unit_type: "score", datum })));
    },
    GAME,
    data,
  );

test("a display window opened on the game holds the file's list", async () => {
  const r = await app.invoke("create_display_window", { game: GAME, displayIndex: 0, width: 1024, height: 800 });
  assert.deepEqual(r, { ok: true, value: null });
  display = await app.switchToWindow(`Plexadrome Display - ${GAME} (1)`);
  await app.waitForPage();
  await armDisplay();
  assert.deepEqual(await fetches(), [{ why: "start", n: 3000, error: null }]);
  assert.deepEqual(await lastList(), fileList());
});

test("after each score saved in the controller the display's list is the file's", async () => {
  for (let i = 0; i < 5; i++) {
    const count = (await fetches()).length;
    const [saved] = await save([[UNITS[0], 900 + i]]);
    await waitForFetches(count + 1, `the display's fetch after score ${i}`);
    const got = (await fetches()).at(-1);
    assert.equal(got.why, saved.snowflake);
    assert.equal(got.error, null);
    assert.deepEqual(await lastList(), fileList());
  }
});

test("scores saved all at once (one per unit) each bring a reload, and the last leaves the file's list", async () => {
  const count = (await fetches()).length;
  const saved = await save([
    [UNITS[0], 1],
    [UNITS[1], 2],
    [UNITS[0], 3],
    [UNITS[1], 4],
  ]);
  await waitForFetches(count + saved.length, "a reload per event");
  const list = await lastList();
  assert.deepEqual(list, fileList());
  for (const s of saved)
    assert.ok(
      list.some((row) => row.snowflake === s.snowflake),
      s.snowflake,
    );
});

test("a delete by unit in the controller reaches the display on its next timer reload", async () => {
  const deleted = await inController(
    async (game, unit) => {
      const d = await window.__dataLayer();
      await d.useScoreStore.getState().deleteScoresByUnitId(unit, game);
      const s = d.useScoreStore.getState();
      return { error: s.error, left: s.gameScores[game].length };
    },
    GAME,
    UNITS[1],
  );
  assert.equal(deleted.error, null);
  assert.equal(deleted.left, fileList().length);
  await app.execAsync(() => window.__fetch("timer"));
  const list = await lastList();
  assert.deepEqual(list, fileList());
  assert.ok(list.every((s) => s.unit_id === UNITS[0]));
});

test("another program's writes to the file are picked up by the next reload", async () => {
  const [first] = fileList();
  file.prepare("update scores set datum = 12345 where id = ?").run(first.id);
  file.prepare("insert into scores (snowflake, player, game, unit_id, unit_type, datum) values ('other', 'p9', ?, ?, 'score', 7)").run(GAME, UNITS[0]);
  await app.execAsync(() => window.__fetch("timer"));
  assert.deepEqual(await lastList(), fileList());
  file.prepare("delete from scores where snowflake = 'other'").run();
  await app.execAsync(() => window.__fetch("timer"));
  assert.deepEqual(await lastList(), fileList());
  assert.equal((await fetches()).at(-1).error, null);
});

test("the file keeps its one migration row; the change counts and the read-back index stand beside it", () => {
  assert.equal(file.prepare("select count(*) from _schema_migrations").pluck().get(), 1);
  const objects = file.prepare("select type, name from sqlite_master where name like '\\_score%' escape '\\' order by name").all();
  assert.deepEqual(
    objects.map((o) => `${o.type} ${o.name}`),
    [
      "table _score_changes",
      "trigger _score_changes_delete",
      "trigger _score_changes_displace_by_insert",
      "trigger _score_changes_displace_by_update",
      "trigger _score_changes_insert",
      "trigger _score_changes_update",
      "index _scores_by_snowflake",
    ],
  );
  const counts = file.prepare("select inserted, deleted, updated from _score_changes where game = ?").get(GAME);
  // Inserts before the triggers are not counted; the delete by unit took 1500 of them, the two
  // saved scores of that unit, and the other program deleted its own row.
  assert.deepEqual(counts, { inserted: 5 + 4 + 1, deleted: 1500 + 2 + 1, updated: 1 });
});

test("change counts dropped by another program: each save is saved once and answered, and the display reads the file's list", async () => {
  const tracking = () => file.prepare("select count(*) from sqlite_master where name like '\\_score%' escape '\\'").pluck().get();
  const triggers = file.prepare("select name from sqlite_master where type = 'trigger' and name like '\\_score%' escape '\\'").pluck().all();
  const dropTriggers = triggers.map((t) => `drop trigger "${t}";`).join(" ");
  // With its triggers kept, the table's absence refuses every insert of scores.
  for (const [what, drop] of [
    ["the table", `drop table "_score_changes"`],
    ["the table and its triggers", `${dropTriggers} drop table "_score_changes"`],
  ]) {
    file.exec(drop);
    const rows = fileList().length;
    const count = (await fetches()).length;
    const [saved] = await save([[UNITS[0], 777]]);
    assert.equal(fileList().length, rows + 1, `${what}: saved once`);
    assert.ok(
      fileList().some((s) => s.snowflake === saved.snowflake),
      what,
    );
    await waitForFetches(count + 1, `the display's fetch after the save without ${what}`);
    const got = (await fetches()).at(-1);
    assert.equal(got.error, null, what);
    assert.deepEqual(await lastList(), fileList(), what);
    assert.equal(tracking(), 7, `${what}: made again`);
  }
});
