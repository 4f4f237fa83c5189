// The data layer in the real app: the controller page writes through its stores, a display
// window of the same game hears "score-updated" and reads the score back through its own
// copy of the data layer, from the same file.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor } from "./harness.mjs";

let app;
let main;
let display;
let game;
let player;
before(async () => {
  app = await startApp();
  main = await app.currentWindow();
});
after(async () => {
  await app?.stop();
});

// Records every event this window receives, in order, as {event, payload}.
const recordEvents = () =>
  app.execAsync(async () => {
    await window.__dataLayer();
    window.__events = [];
    window.__plexadromeIpc.subscribe((event, payload) => window.__events.push({ event, payload: JSON.parse(payload) }));
    const r = JSON.parse(await window.__plexadromeIpc.post(JSON.stringify({ cmd: "plugin:event|listen", args: { event: "score-updated", handler: 1 } })));
    if (!r.ok) throw new Error(r.error);
    return true;
  });
const events = () => app.exec(() => window.__events);
const readOnly = (fn) => {
  const file = new Database(join(app.dataDir, "plexad.db"), { readonly: true, fileMustExist: true });
  try {
    return fn(file);
  } finally {
    file.close();
  }
};

test("the controller page creates a game and a player through its stores", async () => {
  const made = await app.execAsync(async () => {
    const d = await window.__dataLayer();
    const game = await d.useGameStore.getState().createGame({ ...d.blankGame, name: "Pinball", description: "Night league" });
    const player = await d.usePlayerStore.getState().createPlayer({ ...d.blankPlayer, name: "Ada" });
    return {
      game,
      player,
      games: d.useGameStore.getState().games.map((g) => g.snowflake),
      players: d.usePlayerStore.getState().players.map((p) => p.snowflake),
      defaultUnit: d.defaultUnit,
    };
  });
  ({ game, player } = made);
  assert.equal(game.name, "Pinball");
  assert.match(game.snowflake, /^\d+$/);
  assert.deepEqual(game.data.mechanics.units, [made.defaultUnit]);
  assert.deepEqual(made.games, [game.snowflake]);
  assert.equal(player.name, "Ada");
  assert.deepEqual(made.players, [player.snowflake]);
  // The stores' answers are the rows in the file.
  readOnly((f) => {
    const g = f.prepare("select * from games where snowflake = ?").get(game.snowflake);
    assert.deepEqual({ ...g, data: JSON.parse(g.data) }, game);
    const p = f.prepare("select * from players where snowflake = ?").get(player.snowflake);
    assert.deepEqual({ ...p, data: JSON.parse(p.data) }, player);
  });
});

test("a display window of the game hears score-updated and reads the score from the file", async () => {
  const r = await app.invoke("create_display_window", { game: game.snowflake, displayIndex: 0, width: 1024, height: 800 });
  assert.deepEqual(r, { ok: true, value: null });
  display = await app.switchToWindow(`Plexadrome Display - ${game.snowflake} (1)`);
  await app.waitForPage();
  await recordEvents();
  await app.switchTo(main);
  await recordEvents();

  const saved = await app.execAsync(
    async (game, player, unit) => {
      const d = await window.__dataLayer();
      const score = await d.useScoreStore.getState().createScore({ game, player, unit_id: unit, unit_type: "score", datum: 1234 });
      const s = d.useScoreStore.getState();
      return { score, windowId: window.__plexadromeWindowId, scores: s.scores, list: s.gameScores[game], error: s.error, loading: s.loading };
    },
    game.snowflake,
    player.snowflake,
    game.data.mechanics.units[0].id,
  );
  const { score, windowId } = saved;
  assert.match(windowId, /^\d+-0(\.\d+)?$/);
  assert.equal(score.game, game.snowflake);
  assert.equal(score.player, player.snowflake);
  assert.equal(score.datum, 1234);
  assert.deepEqual(saved.scores, [score]);
  assert.deepEqual(saved.list, [score]);
  assert.equal(saved.error, null);
  assert.equal(saved.loading, false);

  const expected = { event: "score-updated", payload: { score, gameId: game.snowflake, sourceWindowId: windowId } };
  // The sender's own window hears its event too.
  assert.deepEqual(await waitFor(async () => ((await events()).length ? events() : null), { message: "own event" }), [expected]);

  await app.switchTo(display);
  assert.deepEqual(await waitFor(async () => ((await events()).length ? events() : null), { message: "display event" }), [expected]);
  const read = await app.execAsync(async (game) => {
    const d = await window.__dataLayer();
    const direct = await d.ScoreDao.getAllScoresByGame(game, d.LIST_LIMIT);
    await d.useScoreStore.getState().fetchScoresByGame(game);
    const s = d.useScoreStore.getState();
    await d.useGameStore.getState().fetchGames();
    return {
      direct,
      list: s.gameScores[game],
      error: s.error,
      games: d.useGameStore.getState().games,
      windowId: window.__plexadromeWindowId ?? null,
    };
  }, game.snowflake);
  assert.deepEqual(read.direct, [score]);
  assert.deepEqual(read.list, [score]);
  assert.equal(read.error, null);
  assert.deepEqual(read.games, [game]);
  assert.equal(read.windowId, null, "a page that never saved a score has no window id");
  readOnly((f) => assert.deepEqual(f.prepare("select * from scores where snowflake = ?").get(score.snowflake), score));
  await app.switchTo(main);
});

test("scores saved all at once each reach the store and every window as an event of their own", async () => {
  await app.exec(() => (window.__events.length = 0));
  await app.switchTo(display);
  await app.exec(() => (window.__events.length = 0));
  await app.switchTo(main);
  const data = [10, 20, 30, 40];
  const saved = await app.execAsync(
    async (game, player, data) => {
      const d = await window.__dataLayer();
      const store = d.useScoreStore.getState();
      const scores = await Promise.all(data.map((datum, i) => store.createScore({ game, player, unit_id: 100 + i, unit_type: "score", datum })));
      const s = d.useScoreStore.getState();
      return { scores, all: s.scores.map((x) => x.snowflake), list: s.gameScores[game].map((x) => x.snowflake) };
    },
    game.snowflake,
    player.snowflake,
    data,
  );
  assert.deepEqual(
    saved.scores.map((s) => s.datum),
    data,
  );
  assert.equal(new Set(saved.scores.map((s) => s.snowflake)).size, data.length);
  // No concurrent save drops another's score from the flat list.
  for (const s of saved.scores) assert.ok(saved.all.includes(s.snowflake), s.snowflake);
  assert.equal(saved.list.length, 1 + data.length);

  const bySnowflake = (list) => list.map((e) => e.payload.score.snowflake).sort();
  const want = saved.scores.map((s) => s.snowflake).sort();
  for (const handle of [main, display]) {
    await app.switchTo(handle);
    const got = await waitFor(
      async () => {
        const e = await events();
        return e.length >= data.length ? e : null;
      },
      { message: "four events" },
    );
    assert.equal(got.length, data.length);
    assert.deepEqual(bySnowflake(got), want);
    for (const e of got) assert.equal(e.payload.gameId, game.snowflake);
  }
  await app.switchTo(main);
});

// A list cut at 1000 rows would drop every newer score from the tables and counts.
test("a game of more than 1000 scores keeps every score, the newest included, in gameScores", async () => {
  const other = `many-${Date.now()}`;
  const r = await app.execAsync(async (game) => {
    const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
    const values = [];
    const rows = [];
    for (let i = 0; i < 1005; i++) {
      rows.push("(?, ?, ?, ?, ?, ?, ?)");
      values.push(`m${i}`, "p", game, 1, "score", i, `2024-01-01 00:${String(Math.floor(i / 60)).padStart(2, "0")}:${String(i % 60).padStart(2, "0")}`);
    }
    const ins = await post("plugin:sql|execute", {
      db: "sqlite:plexad.db",
      query: `insert into scores (snowflake, player, game, unit_id, unit_type, datum, created_at) values ${rows.join(", ")}`,
      values,
    });
    if (!ins.ok) throw new Error(ins.error);
    const d = await window.__dataLayer();
    await d.useScoreStore.getState().fetchScoresByGame(game);
    const list = d.useScoreStore.getState().gameScores[game];
    return { n: list.length, last: list[list.length - 1].datum };
  }, other);
  assert.deepEqual(r, { n: 1005, last: 1004 });
});
