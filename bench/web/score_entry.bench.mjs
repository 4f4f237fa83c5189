// Score entry to display windows in the real app: from "Add Score" pressed on the controller's
// score entry form to the new row painted in every open display window of the game, with 1, 4
// and 8 windows open and the controller's launch strip drawing all 8 of the game's previews, on a
// game of 1,000 and one of 100,000 scores. Baseline in the same run and windows: the bare
// delivery of a "score-updated" event (of a game no window shows, so nothing reloads) from the
// controller to each window. Beside it, per entry: the CPU time of each display window's web
// process and of the controller's; and each display window's memory, from which the bytes a
// window holds per kept score (the slope of its RSS between the two games).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/web/score_entry.bench.mjs [entries-per-round]
//
// Uses the end-to-end harness (the built host at build/plexadrome, or PLEXADROME_BIN).
import { startApp, waitFor, sleep } from "../../tests/e2e/harness.mjs";
import { cpuMs, rssMiB, webProcesses } from "./processes.mjs";
import { installScoreEntry } from "./scoreForm.mjs";
import { UNITS, insertGame, insertPlayers, insertScores, openDatabase, openDisplay, waitForDisplay } from "../../tests/e2e/scoreboard.mjs";

const ENTRIES = Number(process.argv[2] ?? 100);
const PLAYERS = 2000;
const POINTS = UNITS[0].id;
const GAMES = (process.env.BENCH_SIZES ?? "1000,100000")
  .split(",")
  .map(Number)
  .map((n, i) => ({ n, snowflake: String(7100000000000000000n + BigInt(i)), name: `Entry ${n}` }));
const COUNTS = (process.env.BENCH_WINDOWS ?? "1,4,8").split(",").map(Number);
// Snowflakes of the length the app makes (19 digits): what a kept score holds depends on it.
const playerId = (i) => String(7000000000000000000n + BigInt(i));
const BENCH_PLAYER = playerId(900001);

const quantile = (v, q) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * q))];
const ms = (v) => `${v.toFixed(v < 10 ? 2 : 1).padStart(7)} ms`;
// Points only, no avatars: the row's second cell is the value.
const table = (title) => ({ title, rows: 10, category: "table", sortUnit: POINTS, direction: "descending", filteredUnits: [String(POINTS)] });

const median = (v) => quantile(v, 0.5);

/** Waits (up to 20 s) until no one of the processes uses more than a tenth of a core over half a second. */
async function settle(pids) {
  for (let i = 0; i < 40; i++) {
    const before = pids.map((pid) => cpuMs(`/proc/${pid}/stat`));
    await sleep(500);
    if (pids.every((pid, k) => cpuMs(`/proc/${pid}/stat`) - before[k] <= 50)) return;
  }
}

const app = await startApp();
const main = await app.currentWindow();
await app.setScriptTimeout(600000);
// Wide enough for the launch strip to draw all 8 previews of a game (it draws the cards near its view).
await app.post("/window/rect", { width: 1920, height: 800 });
const host = app.hostPid();
const controllerPid = webProcesses(host)[0];

const db = await openDatabase(app);
insertPlayers(db, [
  { snowflake: BENCH_PLAYER, name: "Bench Player" },
  ...Array.from({ length: PLAYERS }, (_, i) => ({ snowflake: playerId(i), name: `Player ${String(i).padStart(4, "0")}` })),
]);
for (const g of GAMES) {
  insertGame(db, {
    snowflake: g.snowflake,
    name: g.name,
    data: { theme: "", mechanics: { units: UNITS }, displays: Array.from({ length: 8 }, (_, i) => table(`Live ${i + 1}`)) },
  });
  insertScores(
    db,
    g.snowflake,
    Array.from({ length: g.n }, (_, i) => [playerId((i * 7919) % PLAYERS), UNITS[i % 3].id, (i * 104729) % 100000]),
  );
}
// The page read the empty file at start: load it again over the seeded one.
await app.navigate(await app.url());
await app.waitForPage();

async function openGameView(name) {
  await app.switchTo(main);
  await app.click('button[aria-label="Games"]');
  await app.click(await app.findByText(name, { tag: "*[@role='button']" }));
  await app.find(`[data-score-entry] [data-player="${BENCH_PLAYER}"]`, { timeout: 60000 });
  // Every preview has drawn its table (the game's list is read).
  await waitFor(() => app.exec(() => document.querySelectorAll("[data-display-frame] [data-table-container]").length), { timeout: 60000, message: "previews" });
  return app.exec(() => document.querySelectorAll("[data-display-frame] [data-table-container]").length);
}

/** In a display window: notes when each bench value is painted in the top row, and when each bare event arrives. */
async function watchWindow() {
  await app.exec(() => {
    const now = () => performance.timeOrigin + performance.now();
    window.__painted = {};
    window.__arrived = {};
    window.__announced = {};
    const afterPaint = (fn) =>
      requestAnimationFrame(() => {
        const ch = new MessageChannel();
        ch.port1.onmessage = fn;
        ch.port2.postMessage(0);
      });
    window.__observer?.disconnect();
    window.__observer = new MutationObserver(() => {
      const cell = document.querySelector("[data-row=player] > div:nth-child(2)");
      const v = cell && Number(cell.textContent);
      if (v >= 1e6 && !(v in window.__painted)) {
        window.__painted[v] = 0;
        afterPaint(() => (window.__painted[v] = now()));
      }
    });
    window.__observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    if (!window.__subscribed) {
      window.__subscribed = true;
      window.__plexadromeIpc.subscribe((event, payload) => {
        const p = JSON.parse(payload);
        if (event === "score-updated") (p.gameId === "bench-none" ? window.__arrived : window.__announced)[p.score.datum] = now();
      });
    }
  });
}

/** In the controller: each entry picked, typed and sent with "Add Score" as the operator does; answers when each was pressed. */
async function enterScores(base, n) {
  await installScoreEntry(app);
  return app.execAsync(
    async (player, unit, base, n) => {
      const now = () => performance.timeOrigin + performance.now();
      const pause = (ms) => new Promise((r) => setTimeout(r, ms));
      const pressed = {};
      // Where the time goes in this page: when the store holds the saved score (the game's list
      // reloaded, just before its event is sent), and when the page is free again after the
      // redraw that the new list causes.
      const saved = {};
      const idle = {};
      const d = await window.__dataLayer();
      const stop = d.useScoreStore.subscribe((state, before) => {
        if (state.scores.length === before.scores.length) return;
        const datum = state.scores.at(-1).datum;
        saved[datum] = now();
        const ch = new MessageChannel();
        ch.port1.onmessage = () => (idle[datum] = now());
        ch.port2.postMessage(0);
      });
      for (let i = 0; i < n; i++) {
        const datum = base + i;
        await window.__enterScore(player, unit, datum, () => (pressed[datum] = now()));
        await pause(250);
      }
      stop();
      return { pressed, saved, idle };
    },
    BENCH_PLAYER,
    POINTS,
    base,
    n,
  );
}

/** The bare event to the same windows: "score-updated" of a game no window shows. */
function sendBareEvents(base, n) {
  return app.execAsync(
    async (base, n) => {
      const now = () => performance.timeOrigin + performance.now();
      const pause = (ms) => new Promise((r) => setTimeout(r, ms));
      const sent = {};
      for (let i = 0; i < n; i++) {
        const datum = base + i;
        sent[datum] = now();
        const r = JSON.parse(
          await window.__plexadromeIpc.post(
            JSON.stringify({
              cmd: "plugin:event|emit",
              args: { event: "score-updated", payload: { score: { datum }, gameId: "bench-none", sourceWindowId: "bench" } },
            }),
          ),
        );
        if (!r.ok) throw new Error(r.error);
        await pause(20);
      }
      return sent;
    },
    base,
    n,
  );
}

async function round(game, handles, pids, base) {
  for (const h of handles) {
    await app.switchTo(h);
    await watchWindow();
  }
  await app.switchTo(main);
  const cpuBefore = pids.map((pid) => cpuMs(`/proc/${pid}/stat`));
  const controllerBefore = cpuMs(`/proc/${controllerPid}/stat`);
  const { pressed, saved, idle } = await enterScores(base, ENTRIES);
  // The windows' confirming reloads come 50 ms after the last event.
  await sleep(1000);
  const cpu = pids.map((pid, i) => (cpuMs(`/proc/${pid}/stat`) - cpuBefore[i]) / ENTRIES);
  const controllerCpu = (cpuMs(`/proc/${controllerPid}/stat`) - controllerBefore) / ENTRIES;
  const rss = pids.map(rssMiB);
  const sent = await sendBareEvents(base, ENTRIES);
  await sleep(1500);
  const toRow = [];
  const bare = [];
  const toEvent = [];
  let missing = 0;
  for (const h of handles) {
    await app.switchTo(h);
    const seen = await app.exec(() => ({ painted: window.__painted, arrived: window.__arrived, announced: window.__announced }));
    for (const [datum, t] of Object.entries(pressed)) {
      if (seen.painted[datum]) toRow.push(seen.painted[datum] - t);
      else missing++;
      if (seen.announced[datum]) toEvent.push(seen.announced[datum] - t);
    }
    for (const [datum, t] of Object.entries(sent)) if (seen.arrived[datum]) bare.push(seen.arrived[datum] - t);
  }
  await app.switchTo(main);
  const since = (later, earlier) =>
    Object.keys(later)
      .filter((k) => earlier[k])
      .map((k) => later[k] - earlier[k]);
  return { toRow, bare, missing, toSaved: since(saved, pressed), redraw: since(idle, saved), toEvent, cpu, controllerCpu, rss };
}

console.log(`"Add Score" pressed to the new row painted in every display window of the game (${ENTRIES} entries per round, 250 ms apart)`);
console.log("   saved: press to the score in the controller's store; redraw: then until the controller is free; event: press to its arrival in a window");
console.log("   CPU per entry: each display window's web process (median over the windows) and the controller's; RSS: each window's (median)");
console.log(
  `   ${"scores".padStart(7)} ${"windows".padStart(7)} ${"previews".padStart(8)} ${"row p50".padStart(10)} ${"row p95".padStart(10)} ${"bare p50".padStart(10)} ${"bare p95".padStart(10)} ${"p95 ratio".padStart(10)} ${"not seen".padStart(9)}` +
    `   | medians: ${"saved".padStart(10)} ${"redraw".padStart(10)} ${"event".padStart(10)}   | CPU/entry: ${"window".padStart(9)} ${"controller".padStart(10)}   | ${"RSS".padStart(8)}`,
);
const results = [];
try {
  let base = 1_000_000;
  for (const g of GAMES) {
    const previews = await openGameView(g.name);
    const handles = [];
    const pids = [];
    for (const count of COUNTS) {
      while (handles.length < count) {
        await app.switchTo(main);
        const before = new Set(webProcesses(host));
        handles.push(await openDisplay(app, g.snowflake, handles.length));
        pids.push(webProcesses(host).find((p) => !before.has(p)));
        await waitForDisplay(app, "[data-row=player]");
      }
      // A window that has just read the game's list is still collecting what the read left: let
      // every window go quiet first, as a board in use is between entries.
      await settle(pids);
      const r = await round(g, handles, pids, base);
      base += 10_000;
      const p95 = quantile(r.toRow, 0.95);
      const b95 = quantile(r.bare, 0.95);
      results.push({ n: g.n, count, p95, cpu: median(r.cpu), rss: median(r.rss) });
      console.log(
        `   ${String(g.n).padStart(7)} ${String(count).padStart(7)} ${String(previews).padStart(8)} ${ms(quantile(r.toRow, 0.5))} ${ms(p95)} ${ms(quantile(r.bare, 0.5))} ${ms(b95)} ${(p95 / b95).toFixed(1).padStart(9)}x ${String(r.missing).padStart(9)}` +
          `   |          ${ms(quantile(r.toSaved, 0.5))} ${ms(quantile(r.redraw, 0.5))} ${ms(quantile(r.toEvent, 0.5))}   |            ${ms(median(r.cpu)).padStart(9)} ${ms(r.controllerCpu).padStart(10)}   | ${median(r.rss).toFixed(0).padStart(4)} MiB`,
      );
      // Every round starts from the seeded scores.
      db.prepare("delete from scores where game = ? and datum >= 1000000").run(g.snowflake);
    }
    for (const h of handles) {
      await app.switchTo(h);
      await app.closeWindow();
    }
    await app.switchTo(main);
  }
  const [small, large] = [GAMES[0].n, GAMES.at(-1).n];
  if (small !== large) {
    console.log(`   ${large.toLocaleString("en")} against ${small.toLocaleString("en")} scores, same windows:`);
    for (const count of COUNTS) {
      const [a, b] = [results.find((r) => r.n === small && r.count === count), results.find((r) => r.n === large && r.count === count)];
      if (!a || !b) continue;
      console.log(
        `     ${String(count).padStart(2)} window(s): row p95 ${(b.p95 / a.p95).toFixed(2)}x, CPU per entry per window ${(b.cpu / a.cpu).toFixed(2)}x, ` +
          `memory per kept score ${(((b.rss - a.rss) * 1048576) / (large - small)).toFixed(0)} bytes (RSS ${a.rss.toFixed(0)} -> ${b.rss.toFixed(0)} MiB)`,
      );
    }
  }
} catch (e) {
  // A page that lost its web process, or a host that failed, says so only on standard error.
  console.error(`the host's standard error, last lines:\n${app.stderr().slice(-4000)}`);
  throw e;
} finally {
  db.close();
  await app.stop();
}
