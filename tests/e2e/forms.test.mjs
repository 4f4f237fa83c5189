// The record forms and the alternate ids dialog as an operator uses them: real clicks, real
// keys, and the database file read back after each step.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor, sleep, Keys } from "./harness.mjs";
import { scanThroughX } from "./reader.mjs";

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
  if (text) {
    await app.clear(id);
    await app.type(id, text);
  } else {
    // WebDriver's clear sends no input event, so the form would keep the old text: empty the
    // field as an operator does, key by key.
    const length = (await app.property(id, "value")).length;
    if (length) await app.type(id, Keys.Backspace.repeat(length));
  }
}

/** Waits until the page shows the text (read from the page, so quotes need no escaping). */
async function shows(text, timeout = 5000) {
  await waitFor(async () => (await app.exec(() => document.body.innerText)).includes(text), {
    timeout,
    message: `text ${text}`,
  });
}

async function dialogText() {
  return app.exec(() => document.querySelector('[role="dialog"]')?.innerText ?? "");
}

async function dialogClosed() {
  await waitFor(async () => (await app.findAll(dialog)).length === 0, { message: "dialog closed" });
}

async function headerTitle(text) {
  await waitFor(async () => (await app.exec(() => document.querySelector("h1")?.textContent ?? "")) === text, {
    message: `header ${text}`,
  });
}

/** A picture of the open form, for looking at by eye. */
async function snap(name) {
  await sleep(300); // the dialog's pop-in
  await app.screenshot(`/tmp/forms-${name}.png`);
}

/** Names the forms refuse, with the message shown under the name field. */
const shortNames = (kind) => [
  ["", `Please supply a ${kind} name.`],
  ["Qz", `Please supply a ${kind} name.`],
];

/** Tries each refused name with the dialog's send button; nothing may reach the file. */
async function refusesNames(kind, table, button, before) {
  for (const [name, message] of shortNames(kind)) {
    await fill('input[name="name"]', name);
    await press(button);
    await waitFor(async () => (await dialogText()).includes(message), { message: `"${message}" for "${name}"` });
    // The same message may still stand from the name before: give a wrong acceptance time to show.
    await sleep(300);
    assert.equal((await app.findAll(dialog)).length, 1, `"${name}" keeps the dialog open`);
    assert.deepEqual(rows(table), before, `"${name}" must not be stored`);
  }
}

/** Deletes the selected record: a wrong name is refused with the library's message, then the exact one. */
async function deletesByExactName(table, name, wrongNames) {
  await menu("Delete");
  const before = rows(table);
  for (const wrong of wrongNames) {
    await fill('input[name="name"]', wrong);
    await press("Confirm");
    await waitFor(async () => (await dialogText()).includes(`Invalid literal value, expected "${name}"`), {
      message: `refusal of "${wrong}"`,
    });
    assert.deepEqual(rows(table), before, `"${wrong}" must delete nothing`);
  }
  return async () => {
    await fill('input[name="name"]', name);
    await press("Confirm");
    await dialogClosed();
  };
}

test("a game is created, renamed with its stored displays kept, and deleted by its exact name", async () => {
  await press("Create New Game");
  await shows("Create Game");
  await refusesNames("game", "games", "Lets' Go!", []);
  await snap("game-new-refused");

  await fill('input[name="name"]', "Quiz Night");
  await fill('input[name="description"]', "Thursday quiz");
  await press("Lets' Go!");
  await dialogClosed();
  await headerTitle("Quiz Night");
  const [created] = rows("games");
  assert.equal(created.name, "Quiz Night");
  assert.equal(created.description, "Thursday quiz");
  assert.equal(created.roster, null);
  assert.equal(created.data.displays[0].title, "High Scores");

  // A design the design tabs would have written, with keys the record form never shows,
  // saved through the page's own game store.
  const designed = {
    ...created.data,
    colors: { background: "#101010", primary: "#00ff88" },
    fonts: { header: "Orbitron" },
    displays: [
      { ...created.data.displays[0], direction: "ascending", sortUnit: 2 },
      { title: "Welcome", category: "slide", filteredUnits: [], markdown: "# Welcome\n\nHave fun", slideTheme: "neon" },
    ],
    launch: { autoStart: true },
  };
  const seeded = await app.execAsync(
    async (id, data) => {
      const { useGameStore } = await window.__dataLayer();
      const store = useGameStore.getState();
      const game = store.games.find((g) => g.id === id);
      await store.editGame({ ...game, data });
      return useGameStore.getState().error;
    },
    created.id,
    designed,
  );
  assert.equal(seeded, null);
  assert.deepEqual(rows("games")[0].data, designed);

  await menu("Edit");
  await shows("Edit Game");
  assert.equal(await app.property(`${dialog} input[name="name"]`, "value"), "Quiz Night");
  await refusesNames("game", "games", "Edit", rows("games"));
  await fill('input[name="name"]', "Quiz Night II");
  await snap("game-edit");
  await press("Edit");
  await dialogClosed();
  await headerTitle("Quiz Night II");
  const [renamed] = rows("games");
  assert.equal(renamed.name, "Quiz Night II");
  assert.equal(renamed.description, "Thursday quiz");
  assert.deepEqual(renamed.data, designed);

  const confirm = await deletesByExactName("games", "Quiz Night II", ["quiz night ii", "Quiz Night II ", "Quiz Night"]);
  await shows("Delete Game");
  await shows("Type the name of the game to confirm deletion");
  await snap("game-delete-refused");
  await confirm();
  await headerTitle("PLEXADROME • High Scores Made Easy!");
  assert.equal(rows("games").length, 0);
});

test("a roster is created, renamed and deleted", async () => {
  await nav("Rosters");
  await press("Create New Roster");
  await shows("Create Roster");
  await refusesNames("roster", "rosters", "Lets' Go!", []);
  await snap("roster-new-refused");

  await fill('input[name="name"]', "Team A");
  await press("Lets' Go!");
  await dialogClosed();
  await headerTitle("Team A");
  assert.deepEqual(
    rows("rosters").map((r) => r.name),
    ["Team A"],
  );

  await menu("Edit");
  await shows("Edit Roster");
  await refusesNames("roster", "rosters", "Edit", rows("rosters"));
  await fill('input[name="name"]', "Team B");
  await fill('input[name="description"]', "Evening league");
  await snap("roster-edit");
  await press("Edit");
  await dialogClosed();
  await headerTitle("Team B");
  assert.deepEqual(
    rows("rosters").map((r) => [r.name, r.description]),
    [["Team B", "Evening league"]],
  );

  const confirm = await deletesByExactName("rosters", "Team B", ["Team A", "team b"]);
  await shows("Type the name of the roster to confirm deletion");
  await snap("roster-delete-refused");
  await confirm();
  assert.equal(rows("rosters").length, 0);
});

// ---- the keyboard-wedge reader through real key events ----

/** Records the time stamp of every key-down the page sees: the times the reader judges by. */
async function recordKeyTimes() {
  await app.exec(() => {
    if (window.__keyTimes) return;
    window.__keyTimes = [];
    window.addEventListener("keydown", (e) => window.__keyTimes.push([e.key, e.timeStamp]), true);
  });
}

const armButton = `${dialog} button[aria-pressed]`;
const isArmed = async () => (await app.attribute(armButton, "aria-pressed")) === "true";

/**
 * The reader's rule for a burst the page saw: a lead of 300 ms or more, then the eight
 * characters 3 to 30 ms apart (the closing Enter's own gap does not matter). Gaps are rounded
 * here, so a gap within 1 ms of a bound gives no verdict.
 */
function verdict(lead, gaps) {
  if (lead >= 301 && gaps.every((g) => g >= 4 && g <= 29)) return "code";
  if (gaps.some((g) => g <= 1 || g >= 32)) return "none";
  return "unsure";
}

/**
 * Sends the code as the reader would: eight keys then Enter, `pause` ms between keys, after an
 * idle lead. Answers the gaps the page saw and whether the reader released the code.
 */
async function scan(code, pause) {
  const from = await app.exec(() => window.__keyTimes.length);
  const steps = [];
  for (const ch of code) steps.push(ch, { pause });
  steps.push(Keys.Enter);
  await app.keys(...steps);
  const seen = (await app.exec(() => window.__keyTimes)).slice(from - 1);
  assert.deepEqual(
    seen.slice(1).map(([key]) => key),
    [...code, "Enter"],
    "the page saw every key of the burst",
  );
  const t = seen.map(([, at]) => at);
  const lead = Math.round(t[1] - t[0]);
  const gaps = t.slice(2, 1 + code.length).map((at, i) => Math.round(at - t[i + 1]));
  const expected = verdict(lead, gaps);
  let released;
  if (expected === "code") {
    released = await waitFor(async () => !(await isArmed()), { timeout: 2000, message: "reader disarmed" }).catch(() => false);
  } else {
    await sleep(300);
    released = !(await isArmed());
  }
  return { lead, gaps, expected, released };
}

test("a player gets an alternate id from the reader and is found by it", async (t) => {
  await recordKeyTimes();
  await nav("Players");
  await press("Create New Player");
  await shows("Create Player");
  await refusesNames("player", "players", "Lets' Go!", []);
  await snap("player-new-refused");

  await fill('input[name="name"]', "Ada Lovelace");
  await press("Lets' Go!");
  await dialogClosed();
  await headerTitle("Ada Lovelace");
  assert.deepEqual(
    rows("players").map((r) => [r.name, r.data]),
    [["Ada Lovelace", { bio: "" }]],
  );

  await menu("Edit");
  await shows("Edit Player");
  await refusesNames("player", "players", "Edit", rows("players"));
  await fill('input[name="name"]', "Ada King");
  await snap("player-edit");
  await press("Edit");
  await dialogClosed();
  await headerTitle("Ada King");
  assert.equal(rows("players")[0].name, "Ada King");

  await menu("Alternate IDs");
  await shows("Configure Alternate Ids");
  await fill('input[name="alternateId_key_new"]', "tag");
  await app.click(`${dialog} button[aria-label="Arm reader"]`);
  await app.find(`${dialog} input[name="alternateId_value_new"][data-armed]`);
  assert.equal(await app.exec(() => document.activeElement?.getAttribute("name")), "alternateId_value_new");
  await snap("alternate-ids-armed");

  // WebDriver adds its own time to each key, so a burst sent 10 ms apart reaches the page with
  // wider gaps than asked. Every burst is judged by the gaps the page actually saw: the reader
  // must release the code exactly when they keep its rule. Bursts sent 10 ms apart come first,
  // then bursts as fast as WebDriver can send them, until one keeps the rule.
  const code = "c0ffee12";
  const attempts = [];
  for (const pause of [10, 10, 10, ...Array(25).fill(0)]) {
    await sleep(400); // the idle lead that opens a burst
    const r = await scan(code, pause);
    attempts.push({ pause, ...r });
    if (r.expected !== "unsure") {
      assert.equal(r.released, r.expected === "code", `reader verdict for lead ${r.lead} ms, gaps ${r.gaps.join(",")} ms`);
    }
    if (r.released) break;
    // A key 31 to 299 ms after the last empties whatever a spoiled burst left in the reader.
    await sleep(100);
    await app.keys(Keys.Shift);
  }
  for (const pause of new Set(attempts.map((a) => a.pause))) {
    const mine = attempts.filter((a) => a.pause === pause);
    const gaps = mine.flatMap((a) => a.gaps).sort((a, b) => a - b);
    t.diagnostic(
      `pause ${pause} ms: ${mine.length} bursts, ${mine.filter((a) => a.released).length} read; ` +
        `gaps seen min ${gaps[0]} median ${gaps[gaps.length >> 1]} max ${gaps.at(-1)} ms, ` +
        `${gaps.filter((g) => g >= 3 && g <= 30).length}/${gaps.length} within 3-30 ms`,
    );
  }
  const read = attempts.find((a) => a.released);
  assert.ok(read, `no burst reached the page within the reader's timing: ${JSON.stringify(attempts.map((a) => a.gaps))}`);

  assert.equal(await app.property(`${dialog} input[name="alternateId_value_new"]`, "value"), code);
  assert.equal(await app.attribute(`${dialog} input[name="alternateId_value_new"]`, "data-armed"), null);
  await app.find(`${dialog} button[aria-label="Arm reader"]`);
  await snap("alternate-ids-read");
  // Read, not yet stored: the entry is added on blur or save.
  assert.deepEqual(rows("players")[0].data, { bio: "" });

  await press("Edit");
  await dialogClosed();
  const [player] = rows("players");
  assert.deepEqual(player.data, { bio: "", alternateIds: { tag: code } });

  await nav("Players");
  for (const [search, found] of [
    [code, "Ada King"],
    ["deadbeef", "No items to display"],
  ]) {
    await app.clear('input[name="searchValue"]');
    await app.type('input[name="searchValue"]', search);
    await shows(found);
  }
  await app.clear('input[name="searchValue"]');

  await press("Ada King", "*[@role='button']");
  await headerTitle("Ada King");
  const confirm = await deletesByExactName("players", "Ada King", ["Ada", "ada king"]);
  await shows("Type the name of the player to confirm deletion");
  await snap("player-delete-refused");
  await confirm();
  assert.equal(rows("players").length, 0);
});

test("a scan typed through the X server at reader speed is read at once", async () => {
  await nav("Players");
  await press("Create New Player");
  await shows("Create Player");
  await fill('input[name="name"]', "Rex Ray");
  await press("Lets' Go!");
  await dialogClosed();
  await headerTitle("Rex Ray");

  await menu("Alternate IDs");
  await shows("Configure Alternate Ids");
  await fill('input[name="alternateId_key_new"]', "badge");
  await app.click(`${dialog} button[aria-label="Arm reader"]`);
  await app.find(`${dialog} input[name="alternateId_value_new"][data-armed]`);
  const field = `${dialog} input[name="alternateId_value_new"]`;
  // The typed keys reach the focused field whether or not the reader took them as a scan: only
  // the disarm tells that it did, and it may come a moment after the field shows the text.
  await scanThroughX(app, {
    code: "0xbeef12",
    disarmed: async () => (await app.findAll(`${field}[data-armed]`)).length === 0,
    rearm: async () => {
      if ((await app.findAll(`${field}[data-armed]`)).length === 0) await app.click(`${dialog} button[aria-label="Arm reader"]`);
    },
  });
  assert.equal(await app.property(field, "value"), "0xbeef12");

  await press("Edit");
  await dialogClosed();
  const rex = rows("players").find((p) => p.name === "Rex Ray");
  assert.deepEqual(rex.data, { bio: "", alternateIds: { badge: "0xbeef12" } });
});
