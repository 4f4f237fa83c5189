// The record forms and the alternate ids dialog as an operator uses them: real clicks, real
// keys, and the database file read back after each step.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor, sleep, Keys } from "./harness.mjs";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

/** Rows of one table in the host's database file, JSON columns parsed. */
function rows(table) {
  const db = new Database(join(app.dataDir, "plexad.db"), { readonly: true, fileMustExist: true });
  try {
    return db
      .prepare(`select * from ${table} order by id`)
      .all()
      .map((r) => ({ ...r, data: typeof r.data === "string" ? JSON.parse(r.data) : r.data }));
  } finally {
    db.close();
  }
}

const dialog = '[role="dialog"]';

async function press(text, tag = "button") {
  await app.click(await app.findByText(text, { tag }));
}

async function nav(label) {
  await app.click(`button[aria-label="${label}"]`);
}

async function menu(item) {
  await press("Options");
  await press(item, "*[@role='menuitem']");
}

async function fill(selector, text) {
  const id = await app.find(`${dialog} ${selector}`);
  await app.clear(id);
  if (text) await app.type(id, text);
}

/** Waits until the page shows the text (read from the page, so quotes need no escaping). */
async function shows(text, timeout = 5000) {
  await waitFor(async () => (await app.exec(() => document.body.innerText)).includes(text), {
    timeout,
    message: `text ${text}`,
  });
}

async function dialogClosed() {
  await waitFor(async () => (await app.findAll(dialog)).length === 0, { message: "dialog closed" });
}

async function headerTitle(text) {
  await waitFor(async () => (await app.exec(() => document.querySelector("h1")?.textContent ?? "")) === text, {
    message: `header ${text}`,
  });
}

test("a game is created, renamed with its stored displays kept, and deleted by its exact name", async () => {
  await press("Create New Game");
  await fill('input[name="name"]', "Qz");
  await press("Lets' Go!");
  await shows("Please supply a game name.");
  assert.equal(rows("games").length, 0);

  await fill('input[name="name"]', "Quiz Night");
  await fill('input[name="description"]', "Thursday quiz");
  await press("Lets' Go!");
  await dialogClosed();
  await headerTitle("Quiz Night");
  const [created] = rows("games");
  assert.equal(created.name, "Quiz Night");
  assert.equal(created.roster, null);
  assert.equal(created.data.displays[0].title, "High Scores");

  // A display design the design tabs would have written, including keys the form never shows.
  const designed = {
    ...created.data,
    colors: { background: "#101010", glow: "#00ff88" },
    displays: [
      ...created.data.displays,
      { title: "Welcome", category: "slide", filteredUnits: [], markdown: "# Welcome\n\nHave fun" },
    ],
  };
  const db = new Database(join(app.dataDir, "plexad.db"));
  db.prepare("update games set data = ? where id = ?").run(JSON.stringify(designed), created.id);
  db.close();
  // The games list is served from a 5 s cache; let it lapse, then open the game afresh.
  await sleep(5200);
  await nav("Games");
  await press("Quiz Night", "*[@role='button']");
  await headerTitle("Quiz Night");

  await menu("Edit");
  await fill('input[name="name"]', "Quiz Night II");
  await press("Edit");
  await dialogClosed();
  await headerTitle("Quiz Night II");
  const [renamed] = rows("games");
  assert.equal(renamed.name, "Quiz Night II");
  assert.deepEqual(renamed.data, designed);

  await menu("Delete");
  await fill('input[name="name"]', "quiz night ii");
  await press("Confirm");
  await shows('Invalid literal value, expected "Quiz Night II"');
  assert.equal(rows("games").length, 1);

  await fill('input[name="name"]', "Quiz Night II");
  await press("Confirm");
  await dialogClosed();
  await headerTitle("PLEXADROME • High Scores Made Easy!");
  assert.equal(rows("games").length, 0);
});

test("a roster is created, renamed and deleted", async () => {
  await nav("Rosters");
  await press("Create New Roster");
  await fill('input[name="name"]', "Te");
  await press("Lets' Go!");
  await shows("Please supply a roster name.");

  await fill('input[name="name"]', "Team A");
  await press("Lets' Go!");
  await dialogClosed();
  await headerTitle("Team A");
  assert.deepEqual(
    rows("rosters").map((r) => r.name),
    ["Team A"],
  );

  await menu("Edit");
  await fill('input[name="name"]', "Team B");
  await fill('input[name="description"]', "Evening league");
  await press("Edit");
  await dialogClosed();
  await headerTitle("Team B");
  assert.deepEqual(
    rows("rosters").map((r) => [r.name, r.description]),
    [["Team B", "Evening league"]],
  );

  await menu("Delete");
  await fill('input[name="name"]', "Team A");
  await press("Confirm");
  await shows('Invalid literal value, expected "Team B"');
  await fill('input[name="name"]', "Team B");
  await press("Confirm");
  await dialogClosed();
  assert.equal(rows("rosters").length, 0);
});

test("a player gets an alternate id from the reader and is found by it", async () => {
  await nav("Players");
  await press("Create New Player");
  await fill('input[name="name"]', "Al");
  await press("Lets' Go!");
  await shows("Please supply a player name.");

  await fill('input[name="name"]', "Ada Lovelace");
  await press("Lets' Go!");
  await dialogClosed();
  await headerTitle("Ada Lovelace");

  await menu("Edit");
  await fill('input[name="name"]', "Ada King");
  await press("Edit");
  await dialogClosed();
  await headerTitle("Ada King");

  await menu("Alternate IDs");
  await shows("Configure Alternate Ids");
  await fill('input[name="alternateId_key_new"]', "tag");
  await app.click(`${dialog} button[aria-label="Arm reader"]`);
  await app.find(`${dialog} input[name="alternateId_value_new"][data-armed]`);
  // The reader: an idle lead, eight keys 10 ms apart, then Enter.
  await sleep(400);
  const burst = [];
  for (const ch of "c0ffee12") burst.push(ch, { pause: 10 });
  burst.push(Keys.Enter);
  await app.keys(...burst);
  await waitFor(
    async () => (await app.property(`${dialog} input[name="alternateId_value_new"]`, "value")) === "c0ffee12",
    { message: "value read from the reader" },
  );
  await app.find(`${dialog} button[aria-label="Arm reader"]`);
  await press("Edit");
  await dialogClosed();
  const [player] = rows("players");
  assert.deepEqual(player.data, { bio: "", alternateIds: { tag: "c0ffee12" } });

  await nav("Players");
  await app.type('input[name="searchValue"]', "c0ffee12");
  await shows("Ada King");
  await app.clear('input[name="searchValue"]');
  await app.type('input[name="searchValue"]', "deadbeef");
  await shows("No items to display");
  await app.clear('input[name="searchValue"]');

  await press("Ada King", "*[@role='button']");
  await headerTitle("Ada King");
  await menu("Delete");
  await fill('input[name="name"]', "Ada");
  await press("Confirm");
  await shows('Invalid literal value, expected "Ada King"');
  await fill('input[name="name"]', "Ada King");
  await press("Confirm");
  await dialogClosed();
  assert.equal(rows("players").length, 0);
});
