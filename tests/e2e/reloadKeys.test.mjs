// F5 and Ctrl+R reload an app window's page in place, as the usual web view does: an operator
// brings a board up to date after editing its game. The keys are real ones, through the X
// server (WebDriver's keys go to the page alone, never through the window).
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startApp, waitFor } from "./harness.mjs";
import { UNITS, insertGame, insertPlayers, insertScores, openDatabase, openDisplay, waitForDisplay } from "./scoreboard.mjs";

const shots = process.env.PLEXADROME_SHOTS ?? "/tmp/plexadrome-shots";
const GAME = "7001";
const display = (title) => ({ title, rows: 5, category: "table", direction: "descending", sortUnit: UNITS[0].id, filteredUnits: [] });

let app;
let db;
let controller;
before(async () => {
  app = await startApp();
  controller = await app.currentWindow();
  db = await openDatabase(app);
  insertGame(db, { snowflake: GAME, name: "Pinball", data: { mechanics: { units: UNITS }, displays: [display("Pinball Wizards")] } });
  insertPlayers(db, [
    { snowflake: "8001", name: "Ada" },
    { snowflake: "8002", name: "Grace" },
  ]);
  insertScores(db, GAME, [
    ["8001", UNITS[0].id, 42000],
    ["8002", UNITS[0].id, 38500],
  ]);
});
after(async () => {
  db?.close();
  await app?.stop();
});

/** Presses a key (xdotool's names, such as F5 or ctrl+r) into the window with that title. */
function press(windowTitle, key) {
  const [target] = execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${windowTitle.replace(/[()]/g, "\\$&")}$`], { encoding: "utf8" })
    .trim()
    .split("\n");
  execFileSync("xdotool", ["windowfocus", target]);
  execFileSync("xdotool", ["key", key]);
}

const pageState = () =>
  app.exec(() => ({ url: location.href, label: window.__plexadromeIpc.label, started: performance.timeOrigin, marked: window.__marked === true }));

/** Marks the page, presses the key and waits for the page to come back unmarked: a new load. */
async function reloadsWith(windowTitle, key) {
  await app.exec(() => void (window.__marked = true));
  const before = await pageState();
  press(windowTitle, key);
  await waitFor(() => app.exec(() => document.readyState === "complete" && !!window.__plexadromeIpc && window.__marked !== true).catch(() => false), {
    message: `a reload by ${key}`,
  });
  const after = await pageState();
  assert.equal(after.url, before.url, "the same page");
  assert.equal(after.label, before.label, "the same window label");
  assert.ok(after.started > before.started, "a new page load");
}

const boardText = () => app.exec(() => document.body.innerText);

test("F5 and Ctrl+R reload the controller on its page", async () => {
  await app.switchTo(controller);
  for (const key of ["F5", "ctrl+r"]) await reloadsWith("Plexadrome", key);
  const [main] = await app.windowList();
  assert.equal(main.title, "Plexadrome");
});

test("F5 and Ctrl+R bring a display window up to date after its game was edited", async () => {
  const title = `Plexadrome Display - ${GAME} (1)`;
  await openDisplay(app, GAME, 0);
  await waitForDisplay(app);
  assert.match(await boardText(), /Pinball Wizards/);
  assert.match(await boardText(), /Ada/);
  const edit = (title) =>
    db.prepare("update games set data = ? where snowflake = ?").run(JSON.stringify({ mechanics: { units: UNITS }, displays: [display(title)] }), GAME);

  edit("Pinball Champions");
  await reloadsWith(title, "F5");
  await waitFor(async () => /Pinball Champions/.test(await boardText()), { message: "the edited title after F5" });

  edit("Pinball Legends");
  await reloadsWith(title, "ctrl+r");
  await waitFor(async () => /Pinball Legends/.test(await boardText()), { message: "the edited title after Ctrl+R" });
  await waitForDisplay(app);
  await app.screenshot(join(shots, "display-after-reload.png"));

  const titles = (await app.windowList()).map((w) => w.title);
  assert.ok(titles.includes(title), titles.join(", "));
});
