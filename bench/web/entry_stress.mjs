// Steady score entry for a stretch of minutes: the controller and 8 display windows of a game of
// 1,000 scores, scores entered as the operator does (pick, type, "Add Score") as fast as the
// form takes them. Prints the entries made and whether any web process crashed (the host's
// "crashed" lines). Run it alone: a loaded machine hides races that an idle one shows.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/web/entry_stress.mjs [minutes]
import { startApp, sleep } from "../../tests/e2e/harness.mjs";
import { UNITS, insertGame, insertPlayers, insertScores, openDatabase, openDisplay, waitForDisplay } from "../../tests/e2e/scoreboard.mjs";
import { installScoreEntry } from "./scoreForm.mjs";

const MINUTES = Number(process.argv[2] ?? 20);
const GAME = "7100000000000000000";
const POINTS = UNITS[0].id;
const playerId = (i) => String(7000000000000000000n + BigInt(i));
const PLAYER = playerId(900001);
const table = (title) => ({ title, rows: 10, category: "table", sortUnit: POINTS, direction: "descending", filteredUnits: [String(POINTS)] });
const ROUND = 50;

const app = await startApp();
const main = await app.currentWindow();
await app.setScriptTimeout(600000);
await app.post("/window/rect", { width: 1920, height: 800 });
const db = await openDatabase(app);
insertPlayers(db, [{ snowflake: PLAYER, name: "Bench Player" }, ...Array.from({ length: 500 }, (_, i) => ({ snowflake: playerId(i), name: `Player ${i}` }))]);
insertGame(db, {
  snowflake: GAME,
  name: "Stress",
  data: { theme: "", mechanics: { units: UNITS }, displays: Array.from({ length: 8 }, (_, i) => table(`Live ${i + 1}`)) },
});
insertScores(
  db,
  GAME,
  Array.from({ length: 1000 }, (_, i) => [playerId((i * 7919) % 500), UNITS[i % 3].id, (i * 104729) % 100000]),
);
db.close();
await app.navigate(await app.url());
await app.waitForPage();

async function openGame() {
  await app.switchTo(main);
  await app.click('button[aria-label="Games"]');
  await app.click(await app.findByText("Stress", { tag: "*[@role='button']" }));
  await app.find(`[data-score-entry] [data-player="${PLAYER}"]`, { timeout: 60000 });
}
await openGame();
for (let i = 0; i < 8; i++) {
  await app.switchTo(main);
  await openDisplay(app, GAME, i);
  await waitForDisplay(app, "[data-row=player]");
}
await app.switchTo(main);

/** In the controller: `n` scores entered one after another; answers how many. */
async function enter(base, n) {
  await installScoreEntry(app);
  return app.execAsync(
    async (player, unit, base, n) => {
      const pause = (ms) => new Promise((r) => setTimeout(r, ms));
      for (let i = 0; i < n; i++) {
        await window.__enterScore(player, unit, base + i);
        await pause(60);
      }
      return n;
    },
    PLAYER,
    POINTS,
    base,
    n,
  );
}

const started = Date.now();
const minutesSoFar = () => ((Date.now() - started) / 60000).toFixed(1);
let entries = 0;
let failed = 0;
for (let base = 1_000_000; Date.now() - started < MINUTES * 60000; base += ROUND) {
  try {
    entries += await enter(base, ROUND);
  } catch (error) {
    if (/crashed/.test(app.stderr())) break;
    failed++;
    console.log(`a round failed after ${minutesSoFar()} min: ${String(error).slice(0, 160)}`);
    await sleep(3000);
    await openGame().catch((e) => console.log(`the game did not open again: ${String(e).slice(0, 160)}`));
  }
}
const crashes = app
  .stderr()
  .split("\n")
  .filter((line) => /crashed/.test(line));
console.log(`${minutesSoFar()} min, ${entries} entries, ${failed} failed rounds, ${crashes.length} web process crashes`);
for (const line of crashes) console.log(`   ${line}`);
await app.stop().catch(() => {});
process.exit(crashes.length > 0 ? 1 : 0);
