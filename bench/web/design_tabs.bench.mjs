// The game design tabs in the real app: opening each tab and saving it, on a game with 100,000
// scores against the same game with none (the baseline, measured in the same run). The
// mechanics tab counts every unit's scores, so that is where the history could cost.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/web/design_tabs.bench.mjs [rounds]
//
// Uses the end-to-end harness (the built host at build/plexadrome, or PLEXADROME_BIN).
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor } from "../../tests/e2e/harness.mjs";

const ROUNDS = Number(process.argv[2] ?? 15);
const TABS = ["styles", "media", "layout", "mechanics", "displayConfig"];
const SCORES = 100_000;
const UNITS = [
  { id: 1730000000000001, name: "points", type: "score" },
  { id: 1730000000000002, name: "coins", type: "score" },
];
const data = {
  theme: "cyTerminal",
  mechanics: { units: UNITS },
  displays: [
    { title: "High Scores", rows: 5, category: "table", filteredUnits: [] },
    { title: "Welcome", rows: 5, category: "slide", markdown: "# Welcome\n\nHave fun" },
  ],
};

const sorted = (v) => [...v].sort((a, b) => a - b);
const median = (v) => sorted(v)[Math.floor(v.length / 2)];
const fmt = (v) => `${v.toFixed(1).padStart(7)} ms`;

const app = await startApp();
try {
  await app.setScriptTimeout(600000);
  await waitFor(() => app.invoke("plugin:sql|load", { db: "sqlite:plexad.db" }).then((r) => r.ok), { message: "load" });
  // The change counts are made before the history, as on a file in use.
  await app.execAsync(async () => {
    const d = await window.__dataLayer();
    await d.useScoreStore.getState().fetchScoresByGame("bench-warm-up");
  });
  const file = new Database(join(app.dataDir, "plexad.db"), { timeout: 5000 });
  const addGame = file.prepare("insert into games (snowflake, name, description, data, roster) values (?, ?, '', ?, null)");
  addGame.run("9001", "Busy Game", JSON.stringify(data));
  addGame.run("9002", "Quiet Game", JSON.stringify(data));
  const insert = file.prepare(
    "insert into scores (snowflake, player, game, unit_id, unit_type, datum, created_at, updated_at) values (?, ?, '9001', ?, 'score', ?, ?, ?)",
  );
  file.transaction(() => {
    const t0 = Date.parse("2024-06-01T00:00:00Z");
    for (let i = 0; i < SCORES; i++) {
      const at = new Date(t0 + i * 1000).toISOString().slice(0, 19).replace("T", " ");
      insert.run(`${7000000000000000000n + BigInt(i)}`, `${6000000000000000000n + BigInt(i % 500)}`, UNITS[i % 2].id, (i * 7919) % 100000, at, at);
    }
  })();
  file.close();

  // Each round: select the game as a card's Edit does, load its list as the launch tab's
  // previews do, then open every tab (call to the Edit button drawn, the mechanics totals
  // counted) and save it (press to the Launch tab shown again).
  const timings = await app.execAsync(
    async (tabs, rounds, scores) => {
      const d = await window.__dataLayer();
      const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
      const until = async (ok) => {
        for (let i = 0; i < 100000 && !ok(); i++) await new Promise((r) => setTimeout(r, 0));
        if (!ok()) throw new Error("timed out");
      };
      const editButton = () => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Edit");
      const counted = (total) => [...document.querySelectorAll("[data-testid=unit-row]")].some((r) => r.textContent.includes(String(total)));
      const out = {};
      d.clearGamesCache();
      await d.useGameStore.getState().fetchGames();
      for (const [snowflake, label] of [
        ["9001", "busy"],
        ["9002", "quiet"],
      ]) {
        const loadStart = performance.now();
        await d.useScoreStore.getState().fetchScoresByGame(snowflake);
        out[`${label}:list`] = [performance.now() - loadStart];
      }
      for (let round = 0; round < rounds; round++) {
        // Each tab on both games in turn, the busy one first every other round: the machine's
        // load drifts, and a pair taken close together is compared under the same load.
        const games =
          round % 2 === 0
            ? [
                ["9001", "busy"],
                ["9002", "quiet"],
              ]
            : [
                ["9002", "quiet"],
                ["9001", "busy"],
              ];
        for (const tab of tabs) {
          for (const [snowflake, label] of games) {
            const x = d.useExperienceStore.getState();
            const game = d.useGameStore.getState().games.find((g) => g.snowflake === snowflake);
            x.setExpSelected({ game });
            x.setExpView("game");
            if (tab === "displayConfig") x.setExpSubSelected(1);
            await frame();
            const t0 = performance.now();
            d.useExperienceStore.getState().setExpSubView(tab);
            await until(() => editButton() && (tab !== "mechanics" || counted(label === "busy" ? scores / 2 : 0)));
            const opened = performance.now() - t0;
            // The tab's own work ends when the store holds the saved game; the Launch tab
            // drawn after it (its previews rank the game's scores) is timed apart.
            let stored = 0;
            const before = d.useGameStore.getState().games;
            const stop = d.useGameStore.subscribe((s) => {
              if (!stored && s.games !== before) stored = performance.now();
            });
            const t1 = performance.now();
            editButton().click();
            await until(() => d.useExperienceStore.getState().experience.subView === "main" && !d.useGameStore.getState().loading);
            const landed = performance.now() - t1;
            stop();
            const saved = stored - t1;
            (out[`${label}:${tab}:land`] ??= []).push(landed);
            if (d.useGameStore.getState().error) throw new Error(d.useGameStore.getState().error);
            (out[`${label}:${tab}:open`] ??= []).push(opened);
            (out[`${label}:${tab}:save`] ??= []).push(saved);
          }
        }
      }
      // For the record: the mechanics tab of a game whose list no preview has loaded (a game
      // of slides only): its totals wait for the store's first full read of the list.
      for (const [snowflake, label, total] of [
        ["9001", "busy", scores / 2],
        ["9002", "quiet", 0],
      ]) {
        const x = d.useExperienceStore.getState();
        x.setExpSelected({ game: d.useGameStore.getState().games.find((g) => g.snowflake === snowflake) });
        x.setExpView("game");
        d.useScoreStore.setState((s) => ({ gameScores: Object.fromEntries(Object.entries(s.gameScores).filter(([k]) => k !== snowflake)) }));
        await frame();
        const t0 = performance.now();
        d.useExperienceStore.getState().setExpSubView("mechanics");
        await until(() => editButton());
        const drawn = performance.now() - t0;
        await until(() => counted(total));
        out[`${label}:cold`] = [drawn, performance.now() - t0];
        d.useExperienceStore.getState().setExpSubView("main");
        await frame();
      }
      return out;
    },
    TABS,
    ROUNDS,
    SCORES,
  );

  console.log(`design tabs, ${ROUNDS} rounds, medians: a game of ${SCORES.toLocaleString("en")} scores against the same game with none`);
  console.log(`  first read of the game's list (as the launch tab's previews do): ${fmt(timings["busy:list"][0])} / ${fmt(timings["quiet:list"][0])}`);
  const head = (name) => `${name.padStart(10)} ${"baseline".padStart(10)} ${"ratio".padStart(7)}`;
  console.log(`  ${"tab".padEnd(14)} ${head("open")}   ${head("save")}   ${head("to Launch")}   median of each round's ratio (open, save, to Launch)`);
  const cell = (tab, what) => {
    const [busy, quiet] = [median(timings[`busy:${tab}:${what}`]), median(timings[`quiet:${tab}:${what}`])];
    return `${fmt(busy)} ${fmt(quiet)} ${(busy / quiet).toFixed(2).padStart(6)}x`;
  };
  // The median of each round's ratio of the pair: steadier than the ratio of medians when the load drifts.
  const paired = (tab, what) => median(timings[`busy:${tab}:${what}`].map((b, i) => b / timings[`quiet:${tab}:${what}`][i]));
  for (const tab of TABS) {
    console.log(
      `  ${tab.padEnd(14)} ${cell(tab, "open")}   ${cell(tab, "save")}   ${cell(tab, "land")}   paired: ${["open", "save", "land"].map((w) => `${paired(tab, w).toFixed(2)}x`).join(" ")}`,
    );
  }
  const [bd, bc] = timings["busy:cold"];
  const [qd, qc] = timings["quiet:cold"];
  console.log(`  mechanics with the list not yet loaded: drawn ${fmt(bd)} / ${fmt(qd)}, totals counted ${fmt(bc)} / ${fmt(qc)}`);
} finally {
  await app.stop();
}
