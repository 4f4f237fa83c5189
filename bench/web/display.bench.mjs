// Display windows in the real app:
//  1. ranking and redraw: buildDisplayRows (the reference) and the tables' kept ranking, worked
//     out from a list and after one row added; a full-window table from a store change to the
//     next painted frame, for a new list and for a score saved (its list changed in place); on
//     lists of 1,000, 10,000 and 100,000 scores (three units, 2,000 players), beside the same
//     page's bare sort of the list;
//  2. a score saved in the controller (its launch strip drawing the game's 8 previews) to the new
//     row painted in 1, 4 and 8 display windows of a 1,000-score and of a 100,000-score game,
//     beside the bare delivery of an event to the same windows;
//  3. idle CPU per board of each theme: 4 display windows of an unthemed, a neoNavigator and a
//     cyTerminal game in turn, rounds interleaved, each theme against the unthemed boards.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/web/display.bench.mjs [scores-per-round]
//
// Uses the end-to-end harness (the built host at build/plexadrome, or PLEXADROME_BIN).
import { readFileSync, readdirSync } from "node:fs";
import { startApp, waitFor, sleep } from "../../tests/e2e/harness.mjs";
import { UNITS, insertGame, insertPlayers, insertScores, openDatabase, openDisplay, waitForDisplay } from "../../tests/e2e/scoreboard.mjs";

const SCORES_PER_ROUND = Number(process.argv[2] ?? 120);
const PLAYERS = 2000;
const SIZES = (process.env.BENCH_SIZES ?? "1000,10000,100000").split(",").map(Number);
const POINTS = UNITS[0].id;
const RANKED = "2001";
const LIVE = "2002";
const CY = "2003";
const PLAIN = "2004";
const NEO = "2005";

const quantile = (v, q) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * q))];
const median = (v) => quantile(v, 0.5);
const ms = (v) => `${v.toFixed(v < 10 ? 2 : 1).padStart(7)} ms`;
const table = (title, rows = 10, extra = {}) => ({ title, rows, category: "table", showAvatars: true, showSubHeaders: true, sortUnit: POINTS, ...extra });
const gameData = (theme, displays) => ({ theme, mechanics: { units: UNITS }, displays });

const app = await startApp();
const main = await app.currentWindow();
await app.setScriptTimeout(600000);

const db = await openDatabase(app);
insertPlayers(
  db,
  Array.from({ length: PLAYERS }, (_, i) => ({ snowflake: String(700000 + i), name: `Player ${String(i).padStart(4, "0")}` })),
);
// Unthemed: the redraw measures the table, not the theme sheet's animations (part 3 does).
insertGame(db, { snowflake: RANKED, name: "Ranked", data: gameData("", [table("Ranking bench")]) });
insertGame(db, {
  snowflake: LIVE,
  name: "Live",
  data: gameData(
    "",
    Array.from({ length: 8 }, (_, i) => table(`Live ${i + 1}`)),
  ),
});
insertGame(db, {
  snowflake: CY,
  name: "Cy",
  data: gameData(
    "cyTerminal",
    Array.from({ length: 4 }, (_, i) => table(`Cy ${i + 1}`)),
  ),
});
insertGame(db, {
  snowflake: PLAIN,
  name: "Plain",
  data: gameData(
    "",
    Array.from({ length: 4 }, (_, i) => table(`Plain ${i + 1}`)),
  ),
});
insertGame(db, {
  snowflake: NEO,
  name: "Neo",
  data: gameData(
    "neoNavigator",
    Array.from({ length: 4 }, (_, i) => table(`Neo ${i + 1}`)),
  ),
});
const seedRows = (n) => Array.from({ length: n }, (_, i) => [String(700000 + ((i * 7919) % PLAYERS)), UNITS[i % 3].id, (i * 104729) % 100000]);
insertScores(db, LIVE, seedRows(1000));
// The same 8 displays over 100,000 scores: a score costs the windows what it costs at 1,000.
const LIVE_BIG = "2006";
insertGame(db, {
  snowflake: LIVE_BIG,
  name: "Live Big",
  data: gameData(
    "",
    Array.from({ length: 8 }, (_, i) => table(`Live ${i + 1}`)),
  ),
});
insertScores(db, LIVE_BIG, seedRows(100000));
for (const g of [CY, PLAIN, NEO]) insertScores(db, g, seedRows(300));

// ---- 1. ranking and redraw ---------------------------------------------------------------
async function rankingRound() {
  await app.switchTo(main);
  await openDisplay(app, RANKED, 0, { width: 1920, height: 1080 });
  await waitForDisplay(app);
  await app.loadSource("bench/web/ranking_parts.ts", "__ranking");
  const out = [];
  for (const n of SIZES) {
    // The same game's rows in the file, for the saved score's road through the store.
    db.prepare("delete from scores where game = ?").run(RANKED);
    insertScores(db, RANKED, seedRows(n));
    out.push(
      await app.execAsync(
        rankingSize,
        RANKED,
        n,
        PLAYERS,
        UNITS.map((u) => u.id),
      ),
    );
  }
  console.log(`1. Ranking and redraw, full-window table at 1920x1080, ${PLAYERS} players, 3 units (median)`);
  console.log("   reference: buildDisplayRows over the list; kept: the table's kept ranking worked out from a list, and after one row added");
  console.log(
    "   new list to painted: the store given a new list (a full read), the table works it out; saved to painted: a score saved in this window, its list changed in place",
  );
  console.log(
    `   ${"scores".padStart(8)} ${"runs".padStart(5)} ${"bare sort".padStart(10)} ${"reference".padStart(10)} ${"ratio".padStart(6)} ${"kept, full".padStart(10)} ${"kept, +1 row".padStart(12)}` +
      ` ${"new list to painted".padStart(20)} ${"ratio".padStart(6)} ${"saved to painted".padStart(17)} ${"ratio".padStart(6)}`,
  );
  for (const r of out) {
    if (r.rows !== 10) throw new Error(`table shows ${r.rows} rows`);
    console.log(
      `   ${String(r.n).padStart(8)} ${String(r.runs).padStart(5)} ${ms(r.sort)} ${ms(r.rank)} ${(r.rank / r.sort).toFixed(2).padStart(5)}x ${ms(r.kept)} ${ms(r.keptAdd).padStart(12)}` +
        ` ${ms(r.redraw).padStart(20)} ${(r.redraw / r.sort).toFixed(2).padStart(5)}x ${ms(r.saved).padStart(17)} ${(r.saved / r.sort).toFixed(2).padStart(5)}x`,
    );
  }
  const [small, large] = [out[0], out.at(-1)];
  if (small !== large) {
    console.log(
      `   ${large.n.toLocaleString("en")} against ${small.n.toLocaleString("en")} scores: kept, +1 row ${(large.keptAdd / small.keptAdd).toFixed(2)}x; saved to painted ${(large.saved / small.saved).toFixed(2)}x`,
    );
  }
  await app.closeWindow();
}

/** In the ranking window, for one size of list. */
async function rankingSize(game, n, players, unitIds) {
  const d = await window.__dataLayer();
  // The table's own timer would put the game's stored list back over the bench's lists.
  window.__fetch ??= d.useScoreStore.getState().fetchScoresByGame;
  d.useScoreStore.setState({ fetchScoresByGame: async () => {} });
  const nextPaint = () =>
    new Promise((r) =>
      requestAnimationFrame(() => {
        const ch = new MessageChannel();
        ch.port1.onmessage = () => r();
        ch.port2.postMessage(0);
      }),
    );
  const med = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  const names = new Map(d.usePlayerStore.getState().players.map((p) => [p.snowflake, p.name]));
  const record = d.useGameStore.getState().games.find((g) => g.snowflake === game);
  const display = record.data.displays[0];
  const units = record.data.mechanics.units;
  const { buildDisplayRows, KeptRanking, rankingPlan, appendRows } = window.__ranking;
  const plan = rankingPlan(units, display);
  const t0 = Date.UTC(2025, 0, 1);
  const row = (i, datum) => ({
    id: i,
    snowflake: String(i),
    player: String(700000 + ((i * 7919) % players)),
    game,
    unit_id: unitIds[i % 3],
    unit_type: "score",
    datum,
    created_at: new Date(t0 + i * 1000).toISOString().slice(0, 19).replace("T", " "),
    updated_at: null,
  });
  const list = Array.from({ length: n }, (_, i) => row(i, (i * 104729) % 1000003));
  const runs = n >= 100000 ? 15 : 41;
  const sort = [],
    rank = [],
    kept = [],
    keptAdd = [],
    redraw = [];
  // One ranking kept over the runs, as a table keeps it while scores arrive.
  const live = list.slice();
  const following = new KeptRanking(plan);
  following.follow(live);
  for (let r = 0; r < runs; r++) {
    // The page clock is coarse: small lists are timed in batches.
    const batch = Math.max(1, Math.round(20000 / n));
    let t = performance.now();
    for (let b = 0; b < batch; b++) [...list].sort((x, y) => y.datum - x.datum);
    sort.push((performance.now() - t) / batch);
    t = performance.now();
    for (let b = 0; b < batch; b++) buildDisplayRows({ scores: list, units, display, playerNames: names, rows: 10 });
    rank.push((performance.now() - t) / batch);
    t = performance.now();
    for (let b = 0; b < batch; b++) {
      const fresh = new KeptRanking(plan);
      fresh.follow(list.slice());
      fresh.rows(units, display, names, 10);
    }
    kept.push((performance.now() - t) / batch);
    // Rows added one at a time are too quick for the page clock: 200 of them per run.
    t = performance.now();
    for (let b = 0; b < 200; b++) {
      appendRows(live, [row(live.length, (live.length * 7) % 1000003)]);
      following.follow(live);
      following.rows(units, display, names, 10);
    }
    keptAdd.push((performance.now() - t) / 200);
    // A new list object, as a full read gives: the table works it out afresh.
    const next = list.slice();
    next[r % n] = { ...next[r % n], datum: next[r % n].datum + 1 };
    await nextPaint();
    t = performance.now();
    d.useScoreStore.setState((s) => ({ gameScores: { ...s.gameScores, [game]: next } }));
    await nextPaint();
    redraw.push(performance.now() - t);
  }
  // The game's rows from the file, then scores saved here: each one changes the list in place.
  d.useScoreStore.setState((s) => ({ gameScores: Object.fromEntries(Object.entries(s.gameScores).filter(([k]) => k !== game)) }));
  await window.__fetch(game);
  if (d.useScoreStore.getState().gameScores[game]?.length !== n) throw new Error("the game's list was not read");
  const top = () => document.querySelector("[data-row=player] > div:nth-child(3)")?.textContent;
  const saved = [];
  for (let r = 0; r < runs; r++) {
    const datum = 2_000_000 + n + r;
    let changed = 0;
    const version = d.useScoreStore.getState().gameVersions[game];
    const stop = d.useScoreStore.subscribe((s) => {
      if (!changed && s.gameVersions[game] !== version) changed = performance.now();
    });
    const shown = new Promise((resolve) => {
      const watch = new MutationObserver(() => {
        if (top() !== String(datum)) return;
        watch.disconnect();
        nextPaint().then(() => resolve(performance.now()));
      });
      watch.observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await d.useScoreStore.getState().createScore({ game, player: "700001", unit_id: unitIds[0], unit_type: "score", datum });
    const painted = await shown;
    stop();
    saved.push(painted - changed);
  }
  return {
    n,
    runs,
    sort: med(sort),
    rank: med(rank),
    kept: med(kept),
    keptAdd: med(keptAdd),
    redraw: med(redraw),
    saved: med(saved),
    rows: document.querySelectorAll("[data-row=player]").length,
  };
}

// ---- 2. score to painted row ---------------------------------------------------------------
async function watchWindow() {
  await app.execAsync(async () => {
    const now = () => performance.timeOrigin + performance.now();
    window.__painted = {};
    window.__pinged = {};
    const paint = (fn) =>
      requestAnimationFrame(() => {
        const ch = new MessageChannel();
        ch.port1.onmessage = fn;
        ch.port2.postMessage(0);
      });
    new MutationObserver(() => {
      const cell = document.querySelector("[data-row=player] > div:nth-child(3)");
      const v = cell && Number(cell.textContent);
      if (v >= 1e6 && !(v in window.__painted)) {
        window.__painted[v] = 0;
        paint(() => (window.__painted[v] = now()));
      }
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    window.__plexadromeIpc.subscribe((event, payload) => {
      if (event === "bench-ping") window.__pinged[JSON.parse(payload).score.datum] = now();
    });
    const r = JSON.parse(await window.__plexadromeIpc.post(JSON.stringify({ cmd: "plugin:event|listen", args: { event: "bench-ping", handler: 99 } })));
    if (!r.ok) throw new Error(r.error);
  });
}

async function liveRound(game, handles, base) {
  for (const h of handles) {
    await app.switchTo(h);
    await watchWindow();
  }
  await app.switchTo(main);
  const sent = await app.execAsync(
    async (game, player, unit, n, base) => {
      const d = await window.__dataLayer();
      const now = () => performance.timeOrigin + performance.now();
      const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args })).then((t) => JSON.parse(t));
      const pause = (ms) => new Promise((r) => setTimeout(r, ms));
      const scores = {},
        pings = {};
      for (let i = 0; i < n; i++) {
        const datum = base + i;
        scores[datum] = now();
        await d.useScoreStore.getState().createScore({ game, player, unit_id: unit, unit_type: "score", datum });
        await pause(250);
      }
      for (let i = 0; i < n; i++) {
        const datum = base + i;
        pings[datum] = now();
        const e = await post("plugin:event|emit", { event: "bench-ping", payload: { score: { datum }, gameId: game, sourceWindowId: "bench" } });
        if (!e.ok) throw new Error(e.error);
        await pause(20);
      }
      return { scores, pings };
    },
    game,
    "700001",
    POINTS,
    SCORES_PER_ROUND,
    base,
  );
  await sleep(1000);
  const toRow = [],
    toPing = [];
  let missing = 0;
  for (const h of handles) {
    await app.switchTo(h);
    const got = await app.exec(() => ({ painted: window.__painted, pinged: window.__pinged }));
    for (const [datum, t] of Object.entries(sent.scores)) {
      if (got.painted[datum]) toRow.push(got.painted[datum] - t);
      else missing++;
    }
    for (const [datum, t] of Object.entries(sent.pings)) if (got.pinged[datum]) toPing.push(got.pinged[datum] - t);
  }
  return { toRow, toPing, missing };
}

async function liveRounds() {
  const games = [
    [LIVE, 1000, "Live"],
    [LIVE_BIG, 100000, "Live Big"],
  ];
  console.log(
    `2. Score saved in the controller, its launch strip drawing the game's 8 previews, to the new row painted in each display window (${SCORES_PER_ROUND} scores, 250 ms apart)`,
  );
  console.log(
    `   ${"scores".padStart(7)} ${"windows".padStart(7)} ${"previews".padStart(8)} ${"row p50".padStart(10)} ${"row p95".padStart(10)} ${"bare event p50".padStart(15)} ${"bare p95".padStart(10)} ${"p95 ratio".padStart(10)} ${"not shown".padStart(10)}`,
  );
  // Wide enough for the strip to draw all 8 cards (it draws those near its view).
  await app.switchTo(main);
  await app.post("/window/rect", { width: 1920, height: 800 });
  await app.navigate(await app.url());
  await app.waitForPage();
  const p95s = {};
  let base = 1_000_000;
  for (const [game, n, name] of games) {
    await app.switchTo(main);
    await app.click('button[aria-label="Games"]');
    await app.click(await app.findByText(name, { tag: "*[@role='button']" }));
    await waitFor(() => app.exec(() => document.querySelectorAll("[data-display-frame] [data-table-container]").length), {
      timeout: 60000,
      message: "previews",
    });
    const previews = await app.exec(() => document.querySelectorAll("[data-display-frame] [data-table-container]").length);
    const handles = [];
    for (const count of [1, 4, 8]) {
      while (handles.length < count) {
        await app.switchTo(main);
        handles.push(await openDisplay(app, game, handles.length));
        await waitForDisplay(app);
      }
      const { toRow, toPing, missing } = await liveRound(game, handles, base);
      base += 10_000;
      // Back to the seeded scores for the next round.
      db.prepare("delete from scores where game = ? and datum >= 1000000").run(game);
      const p95 = quantile(toRow, 0.95),
        b95 = quantile(toPing, 0.95);
      p95s[`${n}:${count}`] = p95;
      console.log(
        `   ${String(n).padStart(7)} ${String(count).padStart(7)} ${String(previews).padStart(8)} ${ms(median(toRow))} ${ms(p95)} ${ms(median(toPing)).padStart(15)} ${ms(b95)} ${(p95 / b95).toFixed(1).padStart(9)}x ${String(missing).padStart(10)}`,
      );
    }
    for (const h of handles) {
      await app.switchTo(h);
      await app.closeWindow();
    }
  }
  // The controller back on its home view, holding no game's list, for part 3's idle figures.
  await app.switchTo(main);
  await app.navigate(await app.url());
  await app.waitForPage();
  console.log(
    `   row p95 at 100,000 against 1,000 scores: ${[1, 4, 8].map((c) => `${c} window(s) ${(p95s[`100000:${c}`] / p95s[`1000:${c}`]).toFixed(2)}x`).join(", ")}`,
  );
}

// ---- 3. idle CPU per board, per theme ----------------------------------------------------------
function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // The process ended while the list was read.
    }
  }
  const out = [pid];
  for (let i = 0; i < out.length; i++) out.push(...(children.get(out[i]) ?? []));
  return out;
}
function cpuTicks(pids) {
  const by = {};
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      by[name] = (by[name] ?? 0) + Number(f[11]) + Number(f[12]);
    } catch {
      // The thread ended while its times were read.
    }
  }
  return by;
}
async function cpuOf(seconds) {
  const pids = descendants(app.hostPid());
  const a = cpuTicks(pids);
  const t = Date.now();
  await sleep(seconds * 1000);
  const b = cpuTicks(pids);
  const wall = (Date.now() - t) / 1000;
  const pct = {};
  for (const k of Object.keys(b)) pct[k] = ((b[k] - (a[k] ?? 0)) / 100 / wall) * 100; // USER_HZ 100
  return pct;
}
async function cpuRound(game) {
  const handles = [];
  for (let i = 0; i < 4; i++) {
    await app.switchTo(main);
    handles.push(await openDisplay(app, game, i));
    await waitForDisplay(app);
    if (process.env.BENCH_CSS)
      await app.exec((css) => document.head.append(Object.assign(document.createElement("style"), { textContent: css })), process.env.BENCH_CSS);
  }
  await sleep(2000);
  const pct = await cpuOf(10);
  for (const h of handles) {
    await app.switchTo(h);
    await app.closeWindow();
  }
  await app.switchTo(main);
  return pct;
}

// BENCH_PARTS=1,3 runs only those parts.
const parts = new Set((process.env.BENCH_PARTS ?? "1,2,3").split(","));
try {
  if (parts.has("1")) await rankingRound();
  if (parts.has("2")) await liveRounds();
  if (parts.has("3")) await cpuRounds();
} finally {
  db.close();
  await app.stop();
}

// Rounds interleave the themes, so that the machine's load falls on each alike; the medians of
// the rounds are compared with the unthemed boards' of the same run.
async function cpuRounds() {
  const themes = [
    ["unthemed", PLAIN],
    ["neoNavigator", NEO],
    ["cyTerminal", CY],
  ];
  const rounds = Number(process.env.BENCH_CPU_ROUNDS ?? 3);
  const boards = 4;
  const runs = Object.fromEntries(themes.map(([name]) => [name, []]));
  for (let r = 0; r < rounds; r++) {
    for (const [name, game] of themes) {
      const pct = await cpuRound(game);
      const web = Object.entries(pct)
        .filter(([p]) => p.startsWith("WebKit"))
        .reduce((a, [, v]) => a + v, 0);
      const all = Object.values(pct).reduce((a, b) => a + b, 0);
      runs[name].push({ web: web / boards, all: all / boards });
    }
  }
  const load = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
  console.log(
    `3. Idle CPU per board over 10 s, ${boards} boards (1024x800) of each theme at a time, median of ${rounds} rounds (per cent of one core; load ${load})`,
  );
  console.log(`   ${"theme".padEnd(14)} ${"web processes".padStart(14)} ${"all".padStart(8)} ${"ratio".padStart(8)}   rounds (all)`);
  const med = (v) => median(v);
  const base = med(runs.unthemed.map((x) => x.all));
  for (const [name] of themes) {
    const all = med(runs[name].map((x) => x.all));
    const web = med(runs[name].map((x) => x.web));
    const each = runs[name].map((x) => x.all.toFixed(1)).join(", ");
    console.log(`   ${name.padEnd(14)} ${web.toFixed(1).padStart(12)} % ${all.toFixed(1).padStart(6)} % ${(all / base).toFixed(1).padStart(7)}x   ${each}`);
  }
}
