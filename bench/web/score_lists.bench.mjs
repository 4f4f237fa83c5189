// Kept score lists at scale in the real app: a game of 100,000 scores among 111,000 rows, shown
// in 4 display windows that reload their list 50 ms after each "score-updated" (as their tables
// do). Beside each figure a baseline from the same run: the bare delivery of the same event, or
// SQLite's C API (better-sqlite3) running the same statement on the same file.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/web/score_lists.bench.mjs [saves]
//
// Uses the end-to-end harness (the built host at build/plexadrome, or PLEXADROME_BIN).
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor } from "../../tests/e2e/harness.mjs";
import { cpuMs, rssMiB, webProcesses } from "./processes.mjs";

const SAVES = Number(process.argv[2] ?? 40);
const DISPLAYS = 4;
const GAME = "bench-100000";
const SIZES = [1_000, 10_000, 100_000];
const FULL_READ =
  'select "id", "snowflake", "player", "game", "unit_id", "unit_type", "datum", "created_at", "updated_at" from "scores" where "scores"."game" = ? order by "scores"."created_at" asc';

const sorted = (v) => [...v].sort((a, b) => a - b);
const median = (v) => sorted(v)[Math.floor(v.length / 2)];
const p95 = (v) => sorted(v)[Math.min(v.length - 1, Math.ceil(v.length * 0.95) - 1)];
const ms = (v) => `${v.toFixed(1).padStart(8)} ms`;
const ratio = (a, b) => `${(a / b).toFixed(1).padStart(6)}x`;
function row(label, value, base, baseLabel) {
  console.log(`  ${label.padEnd(58)} ${ms(value)}   ${base === undefined ? "" : `${ratio(value, base)} ${baseLabel}`}`);
}
function timeCapi(fn, runs) {
  const t = [];
  for (let r = 0; r < runs + 1; r++) {
    const s = performance.now();
    fn();
    if (r > 0) t.push(performance.now() - s);
  }
  return t;
}

const app = await startApp();
// Times `rounds` calls of one statement of GAME through plugin:sql|select from the current
// window, the first call left out (it warms); with `rows`, each answer must have that many.
const pageSelectMs = (query, rounds, rows = null) =>
  app.execAsync(
    async (query, game, rounds, rows) => {
      const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
      const t = [];
      for (let r = 0; r < rounds; r++) {
        const s = performance.now();
        const env = await post("plugin:sql|select", { db: "sqlite:plexad.db", query, values: [game] });
        if (!env.ok) throw new Error(env.error);
        if (rows !== null && env.value.length !== rows) throw new Error("short select");
        if (r > 0) t.push(performance.now() - s);
      }
      return t;
    },
    query,
    GAME,
    rounds,
    rows,
  );
try {
  await app.setScriptTimeout(600000);
  await waitFor(() => app.invoke("plugin:sql|load", { db: "sqlite:plexad.db" }).then((r) => r.ok), { message: "load" });
  const main = await app.currentWindow();
  const host = app.hostPid();

  // The controller makes the change counts (its first list sync would) before the history is
  // seeded, as on a file in use; then the history, straight into the file.
  await app.execAsync(async () => {
    const d = await window.__dataLayer();
    await d.useScoreStore.getState().fetchScoresByGame("bench-warm-up");
  });
  const file = new Database(join(app.dataDir, "plexad.db"), { timeout: 5000 });
  const insert = file.prepare(
    "insert into scores (snowflake, player, game, unit_id, unit_type, datum, created_at, updated_at) values (?, ?, ?, ?, ?, ?, ?, ?)",
  );
  file.transaction(() => {
    for (const n of SIZES) {
      const t0 = Date.parse("2024-06-01T00:00:00Z");
      for (let i = 0; i < n; i++) {
        const at = new Date(t0 + i * 1000).toISOString().slice(0, 19).replace("T", " ");
        insert.run(
          `${7000000000000000000n + BigInt(i)}`,
          `${6000000000000000000n + BigInt(i % 500)}`,
          `bench-${n}`,
          1730000000000000,
          "score",
          (i * 7919) % 100000,
          at,
          at,
        );
      }
    }
  })();
  console.log(
    `seeded ${file.prepare("select count(*) from scores").pluck().get()} score rows; ${GAME} holds ${file.prepare("select count(*) from scores where game = ?").pluck().get(GAME)}`,
  );

  // ---- display windows, each with its data layer, reloading 50 ms after each event ----
  const displays = [];
  for (let i = 0; i < DISPLAYS; i++) {
    const before = new Set(webProcesses(host));
    const opened = await app.invoke("create_display_window", { game: GAME, displayIndex: i, width: 1024, height: 800 });
    if (!opened.ok) throw new Error(opened.error);
    const handle = await app.switchToWindow(`Plexadrome Display - ${GAME} (${i + 1})`);
    await app.waitForPage();
    const pid = webProcesses(host).find((p) => !before.has(p));
    const empty = pid ? rssMiB(pid) : NaN;
    const armed = await app.execAsync(async (game) => {
      const d = await window.__dataLayer();
      const now = () => performance.timeOrigin + performance.now();
      const store = d.useScoreStore;
      window.__bench = { events: [], pings: [], rows: new Map(), queries: [] };
      // The statements this page sends, as its console shows them.
      const log = console.log;
      console.log = (...a) => {
        if (typeof a[0] === "string" && a[0].startsWith("Query: ")) window.__bench.queries.push(a[0]);
        log.apply(console, a);
      };
      window.__plexadromeIpc.subscribe((event, payload) => {
        const p = JSON.parse(payload);
        if (event === "score-updated" && p.gameId === game) {
          window.__bench.events.push([p.score.snowflake, now()]);
          setTimeout(() => store.getState().fetchScoresByGame(game), 50);
        } else if (event === "bench-ping") window.__bench.pings.push([p.n, now()]);
      });
      const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
      for (const [event, handler] of [
        ["score-updated", 1],
        ["bench-ping", 2],
      ]) {
        const l = await post("plugin:event|listen", { event, handler });
        if (!l.ok) throw new Error(l.error);
      }
      // The first full read: call to store update.
      const t = performance.now();
      await store.getState().fetchScoresByGame(game);
      const first = performance.now() - t;
      // Watched from here on, so that the first read's time is the store's alone.
      const seen = new Set(store.getState().gameScores[game].map((s) => s.snowflake));
      store.subscribe((s) => {
        const list = s.gameScores[game];
        // The list changes in place; its version says when.
        const version = s.gameVersions[game];
        if (!list || version === window.__bench.lastVersion) return;
        window.__bench.lastVersion = version;
        // New rows are appended: look at the tail only.
        for (let k = list.length - 1; k >= 0 && !seen.has(list[k].snowflake); k--) {
          seen.add(list[k].snowflake);
          window.__bench.rows.set(list[k].snowflake, now());
        }
      });
      return { first, n: store.getState().gameScores[game].length, error: store.getState().error };
    }, GAME);
    if (armed.n !== 100_000 || armed.error) throw new Error(`display ${i}: ${JSON.stringify(armed)}`);
    displays.push({ handle, pid, first: armed.first, empty, rss: pid ? rssMiB(pid) : NaN });
  }
  await app.switchTo(displays[0].handle);

  // The first full read, baselines: the same statement through plugin:sql|select from the page
  // (call to parsed rows) and through the C API.
  // Also the work it costs (CPU time per call): the host's main thread, the host as a whole, and
  // the display window's web process.
  const cpuBefore = [cpuMs(`/proc/${host}/task/${host}/stat`), cpuMs(`/proc/${host}/stat`), displays[0].pid ? cpuMs(`/proc/${displays[0].pid}/stat`) : NaN];
  const selectMs = await pageSelectMs(FULL_READ, 4, 100_000);
  const cpuAfter = [cpuMs(`/proc/${host}/task/${host}/stat`), cpuMs(`/proc/${host}/stat`), displays[0].pid ? cpuMs(`/proc/${displays[0].pid}/stat`) : NaN];
  const cpuPerSelect = cpuAfter.map((a, i) => (a - cpuBefore[i]) / 4);
  const fullStmt = file.prepare(FULL_READ);
  const capiFull = median(timeCapi(() => fullStmt.all(GAME), 3));
  const firsts = displays.map((d) => d.first);

  // ---- a timer reload when nothing changed ----
  const timer = await app.execAsync(async (game) => {
    const d = await window.__dataLayer();
    const store = d.useScoreStore;
    const t = [];
    const mark = window.__bench.queries.length;
    for (let r = 0; r < 201; r++) {
      const s = performance.now();
      await store.getState().fetchScoresByGame(game);
      if (r > 0) t.push(performance.now() - s);
    }
    return { t, queries: window.__bench.queries.slice(mark, mark + 1) };
  }, GAME);
  // The same statement, as the page logged it, through the C API.
  const [, text, params] = /^Query: (.*) -- params: (\[.*\])$/s.exec(timer.queries[0]);
  const checkStmt = file.prepare(text).raw(true);
  const capiCheck = median(timeCapi(() => checkStmt.all(...JSON.parse(params)), 200));

  // ---- saves in the controller: to the event, and to the new row in every display's store ----
  await app.switchTo(main);
  const sent = await app.execAsync(
    async (game, saves) => {
      const d = await window.__dataLayer();
      const now = () => performance.timeOrigin + performance.now();
      const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
      const pause = (ms) => new Promise((r) => setTimeout(r, ms));
      // The controller holds the game's list too, as its previews would.
      await d.useScoreStore.getState().fetchScoresByGame(game);
      const saves_ = [];
      const pings = [];
      for (let i = 0; i < saves + 1; i++) {
        const t = now();
        const score = await d.useScoreStore.getState().createScore({ game, player: "p", unit_id: 1730000000000000, unit_type: "score", datum: i });
        saves_.push({ snowflake: score.snowflake, at: t, settled: now() - t });
        await pause(150);
      }
      for (let i = 0; i < saves + 1; i++) {
        const t = now();
        const e = await post("plugin:event|emit", { event: "bench-ping", payload: { n: i } });
        if (!e.ok) throw new Error(e.error);
        pings.push([i, t]);
        await pause(150);
      }
      return { saves: saves_.slice(1), pings: pings.slice(1), listLength: d.useScoreStore.getState().gameScores[game].length };
    },
    GAME,
    SAVES,
  );
  const toEvent = [];
  const toRow = [];
  const bare = [];
  for (const [i, d] of displays.entries()) {
    await app.switchTo(d.handle);
    const got = await waitFor(
      async () => {
        const b = await app.exec(() => ({ events: window.__bench.events, pings: window.__bench.pings, rows: [...window.__bench.rows] }));
        return b.pings.length >= SAVES + 1 && b.rows.length >= SAVES + 1 ? b : null;
      },
      { timeout: 60000, message: `display ${i}: every event and row` },
    );
    const events = new Map(got.events);
    const rows = new Map(got.rows);
    const pings = new Map(got.pings);
    for (const s of sent.saves) {
      if (i === 0) toEvent.push(events.get(s.snowflake) - s.at);
      toRow.push(rows.get(s.snowflake) - s.at);
    }
    for (const [n, at] of sent.pings) bare.push(pings.get(n) - at);
  }
  const settled = sent.saves.map((s) => s.settled);
  const bareToFirst = median(bare.slice(0, sent.pings.length));

  // ---- memory: each display window's web process, holding the 100,000-score list ----
  const rssNow = displays.map((d) => (d.pid ? rssMiB(d.pid) : NaN));

  // ---- options measured: change detection by an aggregate over the game's rows ----
  const AGG = 'select count(*), max("id"), sum("id") from "scores" where "game" = ?';
  await app.switchTo(displays[0].handle);
  const aggPage = async () => median(await pageSelectMs(AGG, 21));
  const aggStmt = () => file.prepare(AGG);
  // The page's figure first, then the statement prepared afresh (after an index, it plans anew).
  const aggFigures = async () => {
    const page = await aggPage();
    const s = aggStmt();
    return { page, capi: median(timeCapi(() => s.all(GAME), 20)) };
  };
  const agg = await aggFigures();
  file.exec('create index "bench_by_game" on "scores" ("game")');
  const aggIndexed = await aggFigures();
  file.exec('drop index "bench_by_game"');

  console.log(`\nScore lists, ${GAME} (100,000 of 111,000 rows), ${DISPLAYS} display windows, ${SAVES} saves`);
  console.log("\nfirst full read (call to store update, each display window once)");
  row("fetchScoresByGame, first call (median of the windows)", median(firsts), capiFull, "C API");
  row("fetchScoresByGame, first call (slowest window)", Math.max(...firsts), capiFull, "C API");
  row("the same statement, plugin:sql|select from the page", median(selectMs), capiFull, "C API");
  row("the same statement, C API", capiFull, capiFull, "C API");
  console.log("  CPU time per page select (objects, 4 calls, clock ticks of 10 ms):");
  console.log(
    `    host main thread ${cpuPerSelect[0].toFixed(0)} ms, host in all ${cpuPerSelect[1].toFixed(0)} ms, the window's web process ${cpuPerSelect[2].toFixed(0)} ms`,
  );
  console.log("\ntimer reload when nothing changed (median of 200, one display window)");
  row("fetchScoresByGame, call to settled", median(timer.t), capiCheck, "C API");
  row("fetchScoresByGame, p95", p95(timer.t), capiCheck, "C API");
  row("its one statement, C API", capiCheck, capiCheck, "C API");
  console.log(`\ncreateScore in the controller, ${SAVES} saves 150 ms apart`);
  row("createScore call to score-updated in a display (median)", median(toEvent), bareToFirst, "bare delivery");
  row("createScore call to its promise settled (median)", median(settled), bareToFirst, "bare delivery");
  row(`saved to the new row in each display's store (p95 of ${toRow.length})`, p95(toRow), p95(bare), "bare delivery p95");
  row("saved to the new row in each display's store (median)", median(toRow), median(bare), "bare delivery");
  row("bare score-updated-sized emit to delivery, 4 windows (median)", median(bare), median(bare), "bare delivery");
  row("bare emit to delivery, 4 windows (p95)", p95(bare), p95(bare), "bare delivery");
  console.log("  (a display waits 50 ms after each event before it reloads, so the floor of saved-to-row is bare delivery + 50 ms)");
  console.log("\nmemory: resident set of each display window's web process (MiB)");
  const list = (v) => v.map((r) => r.toFixed(0)).join(", ");
  console.log(`  page loaded, no list:      ${list(displays.map((d) => d.empty))}`);
  console.log(`  after its first full read: ${list(displays.map((d) => d.rss))}`);
  console.log(`  after ${String(SAVES).padEnd(3)} saves:           ${list(rssNow)}`);
  console.log("\noption not taken: detecting change by an aggregate over the game's rows (count, max, sum of ids)");
  row("from the page, no index", agg.page, agg.capi, "C API");
  row("C API, no index", agg.capi, agg.capi, "C API");
  row("from the page, with an index on scores (game)", aggIndexed.page, aggIndexed.capi, "C API");
  row("C API, with an index on scores (game)", aggIndexed.capi, aggIndexed.capi, "C API");
  file.close();
} finally {
  await app.stop();
}
