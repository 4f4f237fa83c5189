// The score store in the real app: fetchScoresByGame for games of 1,000, 10,000 and 100,000
// scores (call to store update), beside the same statement through SQLite's C API on the same
// file and through plugin:sql|select from the page; and createScore in the controller to
// "score-updated" received in a display window, beside a bare emit of the same payload.
//
//   xvfb-run -a node bench/web/data_scores.bench.mjs
//
// Uses the end-to-end harness (the built host at build/plexadrome, or PLEXADROME_BIN).
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor } from "../../tests/e2e/harness.mjs";

const SIZES = [
  [1_000, 50],
  [10_000, 20],
  [100_000, 5],
];
const EVENT_RUNS = 50;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
// The store's statement for a game's full list.
const QUERY =
  'select "id", "snowflake", "player", "game", "unit_id", "unit_type", "datum", "created_at", "updated_at" from "scores" where "scores"."game" = ? order by "scores"."created_at" asc';

const app = await startApp();
let display;
let main;
// createScore in the controller to "score-updated" in a display window that is already open.
async function eventRound(label) {
  await app.switchTo(display);
  await app.execAsync(async () => {
    await window.__dataLayer();
    window.__arrivals = { score: [], ping: [] };
    const now = () => performance.timeOrigin + performance.now();
    window.__plexadromeIpc.subscribe((event, payload) => {
      const p = JSON.parse(payload);
      if (event === "score-updated") window.__arrivals.score.push([p.score.datum, now()]);
      else if (event === "bench-ping") window.__arrivals.ping.push([p.score.datum, now()]);
    });
    const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
    for (const [event, handler] of [
      ["score-updated", 1],
      ["bench-ping", 2],
    ]) {
      const l = await post("plugin:event|listen", { event, handler });
      if (!l.ok) throw new Error(l.error);
    }
  });
  await app.switchTo(main);
  const sent = await app.execAsync(async (runs) => {
    const d = await window.__dataLayer();
    const now = () => performance.timeOrigin + performance.now();
    const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
    const pause = () => new Promise((r) => setTimeout(r, 30));
    const score = [],
      ping = [],
      resolved = [];
    let last = null;
    for (let i = 0; i < runs + 1; i++) {
      const t = now();
      last = await d.useScoreStore.getState().createScore({ game: "bench-events", player: "p", unit_id: 5, unit_type: "score", datum: i });
      resolved.push(now() - t);
      score.push([i, t]);
      await pause();
    }
    // The floor: the same payload emitted bare, no insert, no read-back, no reload.
    for (let i = 0; i < runs + 1; i++) {
      const t = now();
      const e = await post("plugin:event|emit", {
        event: "bench-ping",
        payload: { score: { ...last, datum: i }, gameId: last.game, sourceWindowId: window.__plexadromeWindowId },
      });
      if (!e.ok) throw new Error(e.error);
      ping.push([i, t]);
      await pause();
    }
    return { score, ping, resolved };
  }, EVENT_RUNS);
  await app.switchTo(display);
  const arrivals = await waitFor(
    async () => {
      const a = await app.exec(() => window.__arrivals);
      return a.score.length > EVENT_RUNS && a.ping.length > EVENT_RUNS ? a : null;
    },
    { timeout: 20000, message: "every event in the display" },
  );
  const latency = (sentList, got) => {
    const at = new Map(got);
    return sentList.slice(1).map(([i, t]) => at.get(i) - t);
  };
  const toEvent = median(latency(sent.score, arrivals.score));
  const bare = median(latency(sent.ping, arrivals.ping));
  console.log(`createScore in the controller to score-updated in a display window, median of ${EVENT_RUNS}, ${label}`);
  console.log(
    `  createScore call to event received in the display   ${toEvent.toFixed(1).padStart(7)} ms   ${(toEvent / bare).toFixed(1).padStart(5)}x bare emit`,
  );
  console.log(
    `  createScore call to its promise settled             ${median(sent.resolved.slice(1)).toFixed(1).padStart(7)} ms   ${(median(sent.resolved.slice(1)) / bare).toFixed(1).padStart(5)}x bare emit`,
  );
  console.log(`  bare emit of the same payload to received (floor)   ${bare.toFixed(1).padStart(7)} ms    1.0x`);
  await app.switchTo(main);
}

try {
  // A 100,000-row game takes seconds per fetch; the driver's default script limit is 30 s.
  await app.setScriptTimeout(600000);
  await waitFor(() => app.invoke("plugin:sql|load", { db: "sqlite:plexad.db" }).then((r) => r.ok), { message: "load" });

  main = await app.currentWindow();
  const opened = await app.invoke("create_display_window", { game: "bench-events", displayIndex: 0, width: 400, height: 300 });
  if (!opened.ok) throw new Error(opened.error);
  display = await app.switchToWindow("Plexadrome Display - bench-events (1)");
  await app.waitForPage();
  await app.switchTo(main);
  await eventRound("scores table nearly empty");

  // Seeds from this process straight into the migrated file, one transaction per game.
  const file = new Database(join(app.dataDir, "plexad.db"), { timeout: 5000 });
  const insert = file.prepare(
    "insert into scores (snowflake, player, game, unit_id, unit_type, datum, created_at, updated_at) values (?, ?, ?, ?, ?, ?, ?, ?)",
  );
  const seed = file.transaction((game, n) => {
    const t0 = Date.parse("2024-06-01T00:00:00Z");
    for (let i = 0; i < n; i++) {
      const at = new Date(t0 + i * 1000).toISOString().slice(0, 19).replace("T", " ");
      insert.run(`${game}-${i}`, `player-${i % 500}`, game, 1730000000000, "score", (i * 7919) % 100000, at, at);
    }
  });
  for (const [n] of SIZES) seed(`bench-${n}`, n);
  const capiStmt = file.prepare(QUERY);

  console.log("fetchScoresByGame in the controller page: call to store update (first call; median of the later ones)");
  console.log(
    `  ${"rows".padStart(7)} ${"runs".padStart(5)} ${"first ms".padStart(10)} ${"store ms".padStart(10)} ${"select ms".padStart(10)} ${"C API ms".padStart(10)} ${"first/C API".padStart(12)} ${"store/C API".padStart(12)} ${"select/C API".padStart(13)}`,
  );
  for (const [n, runs] of SIZES) {
    const game = `bench-${n}`;
    const page = await app.execAsync(
      async (game, runs, n, query) => {
        const d = await window.__dataLayer();
        const store = d.useScoreStore;
        const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
        const fetchMs = [],
          selectMs = [];
        // The data layer logs every statement and its rows; the console is part of its cost.
        for (let r = 0; r < runs + 1; r++) {
          const before = store.getState().gameScores[game];
          const t = performance.now();
          let at = 0;
          const stop = store.subscribe((s) => {
            if (!at && s.gameScores[game] !== before) at = performance.now();
          });
          await store.getState().fetchScoresByGame(game);
          stop();
          if (store.getState().gameScores[game].length !== n) throw new Error(`store holds ${store.getState().gameScores[game].length}`);
          // A repeated call with nothing changed may keep the very list: then it ends at its settling.
          fetchMs.push((at || performance.now()) - t);
        }
        for (let r = 0; r < runs + 1; r++) {
          const t = performance.now();
          const env = await post("plugin:sql|select", { db: "sqlite:plexad.db", query, values: [game] });
          if (!env.ok || env.value.length !== n) throw new Error("short select");
          if (r > 0) selectMs.push(performance.now() - t);
        }
        return { first: fetchMs[0], fetchMs: fetchMs.slice(1), selectMs };
      },
      game,
      runs,
      n,
      QUERY,
    );
    const capi = [];
    for (let r = 0; r < runs + 1; r++) {
      const t = performance.now();
      const rows = capiStmt.all(game);
      if (r > 0) capi.push(performance.now() - t);
      if (rows.length !== n) throw new Error("short C API read");
    }
    const [s, q, c] = [median(page.fetchMs), median(page.selectMs), median(capi)];
    const f = page.first;
    console.log(
      `  ${String(n).padStart(7)} ${String(runs).padStart(5)} ${f.toFixed(1).padStart(10)} ${s.toFixed(1).padStart(10)} ${q.toFixed(1).padStart(10)} ${c.toFixed(2).padStart(10)} ${(f / c).toFixed(1).padStart(11)}x ${(s / c).toFixed(1).padStart(11)}x ${(q / c).toFixed(1).padStart(12)}x`,
    );
  }
  file.close();
  // The store reloads the game's list after each save: a scan of the whole unindexed table.
  await eventRound("after seeding 111,000 rows");
} finally {
  await app.stop();
}
