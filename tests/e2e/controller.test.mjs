// The controller's shell, lists and views as an operator uses them: navigation, the players
// list with its letters and search, the player and roster views, and closing dialogs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor, sleep, Keys } from "./harness.mjs";

const shots = process.env.PLEXADROME_SHOTS ?? "/tmp/plexadrome-shots";
const dialog = '[role="dialog"]';
let app;

before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

function db() {
  return new Database(join(app.dataDir, "plexad.db"));
}

/** Screenshots for looking at; the web view paints a moment after the DOM has changed. */
async function shot(name) {
  await sleep(500);
  await app.screenshot(join(shots, name));
}

async function press(text, tag = "button") {
  await app.click(await app.findByText(text, { tag }));
}
const nav = (label) => app.click(`button[aria-label="${label}"]`);
const card = (name) => press(name, "*[@role='button']");

async function headerTitle(text) {
  await waitFor(async () => (await app.exec(() => document.querySelector("h1")?.textContent ?? "")) === text, {
    message: `header ${text}`,
  });
}

/** Names of the player cards and the separator letters, top to bottom. */
function playersShown() {
  return app.exec(() => ({
    names: [...document.querySelectorAll("main h3")].map((h) => h.textContent),
    letters: [...document.querySelectorAll("main [data-letter]")].map((e) => e.getAttribute("data-letter")),
  }));
}

async function createPlayer(name) {
  await nav("Players");
  await press("Create New Player");
  const field = await app.find(`${dialog} input[name="name"]`);
  await app.type(field, name);
  await press("Lets' Go!");
  await waitFor(async () => (await app.findAll(dialog)).length === 0, { message: "dialog closed" });
  await headerTitle(name);
}

async function search(text) {
  const field = await app.find('input[name="searchValue"]');
  await app.clear(field);
  if (text) await app.type(field, text);
}

test("players are listed in stored order with a letter whenever it changes, and found by name or alternate id", async () => {
  for (const name of ["Zed", "alice", "Abbey"]) await createPlayer(name);
  await nav("Players");
  await headerTitle("PLEXADROME • High Scores Made Easy!");
  await waitFor(async () => (await playersShown()).names.length === 3, { message: "three players" });
  assert.deepEqual(await playersShown(), { names: ["Abbey", "Zed", "alice"], letters: ["A", "Z", "A"] });
  await shot("players.png");

  const d = db();
  d.prepare("update players set data = json_set(data, '$.alternateIds', json('{\"badge\":\"C0FFEE12\"}')) where name = 'Zed'").run();
  d.close();
  // Coming back to the list reloads it.
  await nav("Games");
  await nav("Players");

  await search("abb");
  await waitFor(async () => (await playersShown()).names.join() === "Abbey", { message: "search by name" });
  await search("c0ffee");
  await waitFor(async () => (await playersShown()).names.join() === "Zed", { message: "search by alternate id" });
  assert.deepEqual((await playersShown()).letters, ["Z"]);
  await search("nobody");
  await app.findByText("No items to display");
  await search("");
  await waitFor(async () => (await playersShown()).names.length === 3, { message: "search cleared" });
});

test("a player and a roster open from their lists and go back", async () => {
  await nav("Players");
  await card("Zed");
  await headerTitle("Zed");
  await app.findByText("Included in Games");
  await app.findByText("badge");
  await shot("player.png");
  await app.click('button[aria-label="Back"]');
  await headerTitle("PLEXADROME • High Scores Made Easy!");
  await app.findByText("Create New Player");

  await nav("Rosters");
  await press("Create New Roster");
  await app.type(await app.find(`${dialog} input[name="name"]`), "Finals");
  await press("Lets' Go!");
  await headerTitle("Finals");
  await app.findByText("All non-banned players allowed.");

  // Put Abbey on the participants and Zed on the banned list.
  const [participants] = await app.findAll('[aria-label="items"]');
  await app.click(participants);
  await press("Abbey", "*[@role='option']");
  await app.findByText("Abbey", { tag: "*[@role='button']" });
  await app.click((await app.findAll('[aria-label="items"]'))[1]);
  await press("Zed", "*[@role='option']");
  await waitFor(
    () => {
      const d = db();
      const row = d.prepare("select allow, deny from rosters where name = 'Finals'").get();
      d.close();
      return row.allow.length > 2 && row.deny.length > 2;
    },
    { message: "roster saved" },
  );
  await shot("roster.png");

  await app.click('button[aria-label="Back"]');
  await headerTitle("PLEXADROME • High Scores Made Easy!");
  await app.findByText("Abbey", { tag: "span" }); // the card's allowed-players line
  await shot("rosters.png");
});

test("an avatar uploaded from the header menu shows on the player's card", async () => {
  // A 1x1 red PNG.
  const png = Buffer.from(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==",
    "base64",
  );
  const file = join(app.dataHome, "face.png");
  writeFileSync(file, png);
  await nav("Players");
  await card("Abbey");
  await headerTitle("Abbey");
  await press("Options");
  await app.findByText("Upload Image", { tag: "*[@role='menuitem']" });
  await app.keys(Keys.Escape);
  // The menu item opens the header's chooser; the picked file is handed to it directly here.
  await app.type('header input[type="file"]', file);
  await waitFor(() => app.exec(() => document.querySelector('main img[alt="Abbey avatar"]')?.getAttribute("src")?.startsWith("data:image/png")), {
    message: "avatar in the player view",
  });
  const saved = readdirSync(join(app.dataDir, "images"));
  assert.equal(saved.length, 1);
  assert.match(saved[0], /^player_\d+_\d+\.png$/);
  const d = db();
  const { data } = d.prepare("select data from players where name = 'Abbey'").get();
  d.close();
  assert.equal(JSON.parse(data).avatarImage, saved[0]);

  await app.click('button[aria-label="Back"]');
  await waitFor(
    () =>
      app.exec(() => {
        const cardOf = [...document.querySelectorAll("main [role=button]")].find((c) => c.textContent.includes("Abbey"));
        return cardOf?.querySelector('img[alt="avatar"]')?.getAttribute("src")?.startsWith("data:image/png");
      }),
    { message: "avatar on the card" },
  );
  await shot("players-avatar.png");
});

test("a selected game shows its Options", async () => {
  await nav("Games");
  await press("Create New Game");
  await app.type(await app.find(`${dialog} input[name="name"]`), "Quiz Night");
  await press("Lets' Go!");
  await headerTitle("Quiz Night");
  await nav("Games");
  await headerTitle("PLEXADROME • High Scores Made Easy!");
  await shot("games.png");
  assert.equal((await app.findAll("button[aria-haspopup]")).length, 0);
  await card("Quiz Night");
  await headerTitle("Quiz Night");
  await press("Options");
  const items = await app.exec(() => [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].map((e) => e.textContent));
  assert.deepEqual(items, ["Edit", "Delete"]);
  await app.keys(Keys.Escape);
});

test("a dialog closes by Escape, by its close button and by a press outside, and the lists reload", async () => {
  await nav("Players");
  let added = 0;
  for (const close of [
    () => app.keys(Keys.Escape),
    async () => app.click(`${dialog} button[aria-label="Close"]`),
    // the overlay, left of the centred dialog
    () => app.pointer({ x: 20, y: 400, click: true }),
  ]) {
    await press("Create New Player");
    await app.find(dialog);
    // A player written elsewhere while the dialog is open appears once it closes.
    const name = `Walk-in ${++added}`;
    const d = db();
    d.prepare("insert into players (snowflake, name, data) values (?, ?, '{}')").run(String(9000 + added), name);
    d.close();
    if (added === 1) await shot("dialog.png");
    await close();
    await waitFor(async () => (await app.findAll(dialog)).length === 0, { message: "dialog closed" });
    await waitFor(async () => (await playersShown()).names.includes(name), { message: `${name} listed` });
  }
  await sleep(100);
  assert.equal(await app.exec(() => document.querySelector("h1")?.textContent), "PLEXADROME • High Scores Made Easy!");
});
