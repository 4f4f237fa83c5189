// Helpers of the display tests and benchmarks: records seeded straight into the app's database
// file, and display windows opened and found the way the launch tab opens them.
import { existsSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor, sleep } from "./harness.mjs";

export const UNITS = [
  { id: 101, name: "points", type: "score" },
  { id: 102, name: "flags", type: "flag" },
  { id: 103, name: "time", type: "time" },
];

/** A game's own colours for the plain theme: navy rows, gold scores. */
export const BOARD_COLORS = {
  background: "#0b1d3a",
  text: "#ffffff",
  primary: "#ffd166",
  secondary: "#f1f5f9",
  tableHeader: "#12325e",
  tableRow: "#0f2a50",
  tableAlt: "#143866",
};

/** Opens the app's database file (made by the first page load) for seeding. */
export async function openDatabase(app) {
  const file = join(app.dataDir, "plexad.db");
  await waitFor(() => existsSync(file), { message: "database file" });
  await waitFor(
    () => {
      const db = new Database(file, { fileMustExist: true });
      const ok = db.prepare("select count(*) as n from sqlite_master where name = 'scores'").get().n === 1;
      db.close();
      return ok;
    },
    { message: "migrated database" },
  );
  const db = new Database(file);
  db.pragma("busy_timeout = 5000");
  return db;
}

export function insertGame(db, { snowflake, name, data, roster = null }) {
  db.prepare("insert into games (snowflake, name, description, data, roster) values (?, ?, '', ?, ?)").run(snowflake, name, JSON.stringify(data), roster);
}

export function insertPlayers(db, players) {
  const put = db.prepare("insert into players (snowflake, name, data) values (?, ?, ?)");
  db.transaction(() => {
    for (const p of players) put.run(p.snowflake, p.name, JSON.stringify(p.data ?? {}));
  })();
}

let clock = Date.UTC(2025, 2, 1, 18, 0, 0);
const sqlTime = (ms) => new Date(ms).toISOString().slice(0, 19).replace("T", " ");

/** Scores as [player, unitId, datum], created a second apart in the given order. */
export function insertScores(db, game, scores) {
  const put = db.prepare(
    "insert into scores (snowflake, player, game, unit_id, unit_type, datum, created_at, updated_at) values (?, ?, ?, ?, 'score', ?, ?, ?)",
  );
  db.transaction(() => {
    for (const [player, unit, datum] of scores) {
      clock += 1000;
      put.run(`${clock}${Math.floor(Math.random() * 1000)}`, player, game, unit, datum, sqlTime(clock), sqlTime(clock));
    }
  })();
}

/** Starts the app with these players and games in its file; answers the app, its controller window and the file, still open. */
export async function startSeeded({ players = [], games = [] } = {}) {
  const app = await startApp();
  const main = await app.currentWindow();
  const db = await openDatabase(app);
  insertPlayers(db, players);
  for (const g of games) insertGame(db, g);
  return { app, main, db };
}

/** Opens display `index` of `game` from the controller window, as the launch tab does, and switches to it. */
export async function openDisplay(app, game, index, { width = 1024, height = 800 } = {}) {
  const r = await app.invoke("create_display_window", { game, displayIndex: index, width, height });
  if (!r.ok) throw new Error(r.error);
  const handle = await app.switchToWindow(`Plexadrome Display - ${game} (${index + 1})`);
  await app.waitForPage();
  return handle;
}

/**
 * Waits until the current window wears the theme sheet at `href`, loaded with the sheets it
 * imports: the link comes a moment after the display's first drawing.
 */
export function waitForTheme(app, href) {
  return waitFor(
    () =>
      app.exec(
        (h) =>
          [...document.querySelectorAll("link[data-plexadrome-theme]")].some(
            (l) => l.getAttribute("href") === h && l.sheet && [...l.sheet.cssRules].every((r) => !(r instanceof CSSImportRule) || r.styleSheet),
          ),
        href,
      ),
    { message: `theme sheet ${href}` },
  );
}

/** Waits until the current window's display shows its table (or slide) and the theme, if any, has loaded. */
export async function waitForDisplay(app, selector = "[data-table-container], [data-slide-container]") {
  await waitFor(() => app.exec((s) => !!document.querySelector(s), selector), { message: `display ${selector}` });
  await waitFor(
    () =>
      app.exec(() => {
        const link = document.querySelector("link[data-plexadrome-theme]");
        return !link || !!link.sheet;
      }),
    { message: "theme sheet" },
  );
  // The web view paints a moment after the DOM is ready.
  await sleep(400);
}
