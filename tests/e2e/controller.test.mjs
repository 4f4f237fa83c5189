// The controller's shell, lists and views as an operator uses them: navigation, the players
// list with its letters and search, the player and roster views, closing dialogs, and all of them
// under long names and many records.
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
  const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==", "base64");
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

// ---- long texts and many records, at the window's 1024x800 ----

// Each sorts near the top of its list, so that the screenshots show it.
const LONG_GAME = "Arcade Legends: The Grand Championship of Retro Pinball Wizards and Speed Runners 2025";
const LONG_PLAYER = "Alexandra Maximiliana Bartholomew Fitzgerald-Montgomery, Third of Kensington";
const LONG_ROSTER = "All-Stars Weekend Warriors League: Finals Qualifiers and the Invited Guests of Sponsors";
const LONG_TEXT =
  "A very long text that goes on about the rules, the prizes, the sponsors, the opening hours and the venue, " +
  "and then about the prizes again, without ever stopping for breath or for a line break of its own.";
const LONG_SNOWFLAKE = "7300000000000000001";

function seedMany() {
  const d = db();
  const game = d.prepare("insert into games (snowflake, name, description, data, roster) values (?, ?, ?, ?, null)");
  const player = d.prepare("insert into players (snowflake, name, data) values (?, ?, ?)");
  const roster = d.prepare("insert into rosters (snowflake, name, description, allow, deny, opt_in, opt_out) values (?, ?, ?, ?, '[]', '[]', '[]')");
  const ids = Object.fromEntries(Array.from({ length: 40 }, (_, i) => [`reader${i}`, `C0FFEE${String(i).padStart(2, "0")}`]));
  const many = Array.from({ length: 200 }, (_, i) => String(7400000000000000000n + BigInt(i)));
  d.transaction(() => {
    // Its second display lacks its kind, which the edit form refuses (a later test).
    const displays = [
      { title: "High Scores", rows: 5, category: "table", filteredUnits: [] },
      { title: "Finals", rows: 5, filteredUnits: [] },
    ];
    game.run("8100", LONG_GAME, LONG_TEXT, JSON.stringify({ displays }));
    player.run(LONG_SNOWFLAKE, LONG_PLAYER, JSON.stringify({ bio: LONG_TEXT, alternateIds: ids }));
    roster.run("8300", LONG_ROSTER, LONG_TEXT, JSON.stringify(many.slice(0, 120)));
    many.forEach((s, i) => {
      const n = String(i).padStart(3, "0");
      game.run(String(8200 + i), `Game ${n}`, i % 3 ? "" : "Short description", "{}");
      player.run(s, `Player ${n}`, JSON.stringify({ bio: i % 4 ? "" : "Plays on weekends" }));
      roster.run(String(8400 + i), `Roster ${n}`, "", "[]");
    });
  })();
  d.close();
}

/**
 * Picks an item of the header's Options menu. A press that the page was too busy to take (the
 * selected game's theme loading on a loaded machine) is made again; an open menu is not pressed.
 */
async function optionsItem(item) {
  await waitFor(
    async () => {
      if ((await app.findAll('[role="menu"]')).length === 0) await press("Options");
      await sleep(200);
      return (await app.findAll('[role="menu"] [role="menuitem"]')).length > 0;
    },
    { message: "the Options menu" },
  );
  await press(item, "*[@role='menuitem']");
}

/** Opens a list, coming back to it until it holds the card given (the games list is cached a while). */
async function openList(label, name) {
  await waitFor(
    async () => {
      await nav(label === "Games" ? "Players" : "Games");
      await nav(label);
      await sleep(300);
      return app.exec((full) => [...document.querySelectorAll("main h3")].some((h) => h.getAttribute("title") === full), name);
    },
    { timeout: 20000, interval: 500, message: `${label} with ${name}` },
  );
  // Away from the list, so that nothing is hovered when it is judged.
  await app.pointer({ x: 1010, y: 790 });
}

/** Every box on the page that scrolls sideways, and every card wider than its list. */
function sidewaysOverflow() {
  return app.exec(() => {
    const out = [];
    for (const e of [document.scrollingElement, ...document.querySelectorAll("main *, [role=dialog] *")]) {
      const style = getComputedStyle(e);
      const scrolls = e === document.scrollingElement || e.hasAttribute("data-radix-scroll-area-viewport") || /auto|scroll/.test(style.overflowX);
      // The game view's strip of display cards is made to scroll sideways.
      if (e.querySelector("[data-launch-strip]")?.closest("[data-radix-scroll-area-viewport]") === e) continue;
      if (scrolls && e.scrollWidth > e.clientWidth) out.push(`${e.tagName}.${e.className} ${e.scrollWidth}>${e.clientWidth}`);
    }
    for (const v of document.querySelectorAll("[data-radix-scroll-area-viewport]")) {
      const right = v.getBoundingClientRect().right;
      for (const c of v.querySelectorAll("[role=button]")) {
        if (c.getBoundingClientRect().right > right + 0.5) out.push(`card ${c.textContent.slice(0, 30)} beyond its list`);
      }
    }
    return out;
  });
}

/** The long card of the list: its heading is cut with the whole text as its tooltip, and it fits. */
function longCard(name) {
  return app.exec(
    (full, long) => {
      const h = [...document.querySelectorAll("main h3")].find((e) => e.getAttribute("title") === full);
      const cardBox = h.closest("[role=button]").getBoundingClientRect();
      const list = h.closest("[data-radix-scroll-area-viewport]").getBoundingClientRect();
      const footer = [...h.closest("[role=button]").querySelectorAll("span")].find((s) => s.textContent.startsWith("Created"));
      const text = [...h.closest("[role=button]").querySelectorAll("p")].find((p) => p.getAttribute("title") === long);
      return {
        textCut: !!text && text.scrollHeight > text.clientHeight,
        cut: h.scrollWidth > h.clientWidth,
        fits: cardBox.left >= list.left && cardBox.right <= list.right,
        footerInside: footer ? footer.getBoundingClientRect().right <= cardBox.right : null,
      };
    },
    name,
    LONG_TEXT,
  );
}

/**
 * Each scroll area of the view that holds more than it shows, and how it tells so while nothing
 * is hovered: its vertical bar's width and whether a thumb shorter than the track is drawn.
 */
function scrollCues() {
  return app.exec(() =>
    [...document.querySelectorAll("main [data-radix-scroll-area-viewport]")]
      .filter((v) => v.scrollHeight > v.clientHeight)
      .map((v) => {
        const bar = v.parentElement.querySelector(":scope > [data-orientation=vertical]");
        const track = bar?.getBoundingClientRect();
        const thumb = bar?.firstElementChild?.getBoundingClientRect();
        const shown = !!thumb && getComputedStyle(bar).display !== "none" && thumb.height > 0 && thumb.height < track.height;
        return { shown, wide: track?.width >= 10 };
      }),
  );
}

async function assertScrollCues(what, count) {
  let cues;
  const good = (c) => c.length === count && c.every((cue) => cue.shown && cue.wide);
  await waitFor(async () => good((cues = await scrollCues())), { message: `${what}: scroll bars shown` }).catch((e) =>
    assert.fail(`${e.message}: ${JSON.stringify(cues)}`),
  );
}

test("long names and 200 records stay inside their lists, which show that they scroll", async () => {
  seedMany();
  for (const [label, name, shotName] of [
    ["Games", LONG_GAME, "long-games.png"],
    ["Players", LONG_PLAYER, "long-players.png"],
    ["Rosters", LONG_ROSTER, "long-rosters.png"],
  ]) {
    await openList(label, name);
    await assertScrollCues(label, 1);
    assert.deepEqual(await sidewaysOverflow(), [], `${label}: nothing scrolls sideways`);
    const card = await longCard(name);
    assert.equal(card.cut, true, `${label}: the long name is cut`);
    assert.equal(card.fits, true, `${label}: the long card fits its list`);
    assert.notEqual(card.footerInside, false, `${label}: the card keeps its Created / Updated line`);
    assert.equal(card.textCut, true, `${label}: the description or bio is cut, the whole text its tooltip`);
    await shot(shotName);
  }
});

/**
 * How the list's scroll area sits in its panel: how far its box and its vertical bar reach past the
 * panel's padding, and how close the cards come to the bar (negative: they run under it).
 */
function listFit() {
  return app.exec(() => {
    const area = document.querySelector("main [data-radix-scroll-area-viewport]").parentElement;
    const panel = area.parentElement.getBoundingClientRect();
    const inner = panel.right - parseFloat(getComputedStyle(area.parentElement).paddingRight);
    const bar = area.querySelector(":scope > [data-orientation=vertical]").getBoundingClientRect();
    const cards = [...area.querySelectorAll("[role=button]")].map((c) => c.getBoundingClientRect().right);
    return {
      areaPast: Math.round(area.getBoundingClientRect().right - inner),
      barPast: Math.round(bar.right - inner),
      cardGap: Math.round(bar.left - Math.max(...cards)),
    };
  });
}

test("at 1920x1080 each list, its scroll bar and its cards stay inside the panel", async () => {
  await app.post("/window/rect", { width: 1920, height: 1080 });
  try {
    await waitFor(() => app.exec(() => innerWidth === 1920), { message: "wide window" });
    for (const [label, name] of [
      ["Games", LONG_GAME],
      ["Players", LONG_PLAYER],
      ["Rosters", LONG_ROSTER],
    ]) {
      await openList(label, name);
      await assertScrollCues(label, 1);
      const fit = await listFit();
      assert.ok(fit.areaPast <= 0 && fit.barPast <= 0, `${label}: the scroll area stays inside the panel ${JSON.stringify(fit)}`);
      assert.ok(fit.cardGap >= 0, `${label}: the cards end before the scroll bar ${JSON.stringify(fit)}`);
      assert.deepEqual(await sidewaysOverflow(), [], `${label}: nothing scrolls sideways`);
      await shot(`long-${label.toLowerCase()}-1920x1080.png`);
    }
  } finally {
    await app.post("/window/rect", { width: 1024, height: 800 });
    await waitFor(() => app.exec(() => innerWidth === 1024), { message: "window back to 1024" });
  }
});

test("a player with a long name and many alternate ids keeps the snowflake line, and the ids dialog lines up", async () => {
  await openList("Players", LONG_PLAYER);
  await card(LONG_PLAYER);
  await headerTitle(LONG_PLAYER);
  await app.findByText("Included in Games");
  const view = await app.exec((snowflake) => {
    const h = document.querySelector("main h2");
    const tag = [...h.querySelectorAll("span")].find((s) => s.textContent === `#${snowflake}`);
    const card = h.parentElement.getBoundingClientRect();
    const r = tag?.getBoundingClientRect();
    const ids = document.querySelector("[data-testid=alternate-ids]");
    const box = ids.getBoundingClientRect();
    const entries = [...ids.firstElementChild.children].map((e) => e.getBoundingClientRect());
    const lines = [...new Set(entries.map((e) => Math.round(e.top)))];
    // An entry carries its rule at its left edge; the first entry of a line has it clipped away.
    const startsOfLines = lines.map((top) => Math.min(...entries.filter((e) => Math.round(e.top) === top).map((e) => e.left)));
    return {
      tagShown: !!r && r.width > 0 && r.left >= card.left && r.right <= card.right && r.right <= window.innerWidth && tag.scrollWidth <= tag.clientWidth,
      nameCut: h.firstElementChild.scrollWidth > h.firstElementChild.clientWidth,
      lines: lines.length,
      ruleAtLineStart: startsOfLines.filter((left) => left >= box.left).length,
      ruleAtLineEnd: entries.filter((e) => e.right > box.right + 0.5).length,
    };
  }, LONG_SNOWFLAKE);
  assert.equal(view.tagShown, true, "the #snowflake is shown whole beside the name");
  assert.equal(view.nameCut, true, "the name gives way");
  assert.ok(view.lines > 1, "the ids wrap");
  assert.equal(view.ruleAtLineStart, 0, "no line starts with a rule");
  assert.equal(view.ruleAtLineEnd, 0, "no entry runs past the line's end");
  assert.deepEqual(await sidewaysOverflow(), []);
  // The ids and the sections each scroll in their own box.
  await assertScrollCues("player view", 2);
  await app.pointer({ x: 1010, y: 790 });
  await shot("long-player.png");

  await optionsItem("Alternate IDs");
  await app.find(`${dialog} [data-testid=alternate-id-new]`);
  const columns = await app.exec(() =>
    [...document.querySelectorAll("[data-testid^=alternate-id-]")].map((row) =>
      [...row.querySelectorAll("input")].map((i) => {
        const r = i.getBoundingClientRect();
        return `${Math.round(r.left)}+${Math.round(r.width)}`;
      }),
    ),
  );
  assert.equal(columns.length, 41);
  assert.deepEqual(new Set(columns.map((c) => c.join())).size, 1, `Key and Value line up in every row: ${[...new Set(columns.map((c) => c.join()))]}`);
  assert.deepEqual(await sidewaysOverflow(), []);
  // The last rows, the new entry and the button: the dialog scrolled to its end.
  await app.exec(() => {
    const box = document.querySelector("[role=dialog]");
    box.scrollTop = box.scrollHeight;
  });
  await shot("long-alternate-ids.png");
  await app.keys(Keys.Escape);
  await waitFor(async () => (await app.findAll(dialog)).length === 0, { message: "dialog closed" });
});

test("a roster with 120 participants scrolls inside its view, which stays in the window", async () => {
  await openList("Rosters", LONG_ROSTER);
  await card(LONG_ROSTER);
  await headerTitle(LONG_ROSTER);
  await app.findByText("Banned Players");
  await app.findByText("Player 119", { tag: "span" });
  assert.equal(await app.exec(() => document.querySelector("main > div").getBoundingClientRect().bottom <= window.innerHeight), true);
  await assertScrollCues("roster view", 1);
  assert.deepEqual(await sidewaysOverflow(), []);
  await app.pointer({ x: 1010, y: 790 });
  await shot("long-roster.png");

  // The choice of players to ban: long names are cut inside a list that stays in the window.
  await app.click((await app.findAll('[aria-label="items"]'))[1]);
  await app.find('[role="listbox"]');
  const choices = await app.exec((long) => {
    const list = document.querySelector('[role="listbox"]').getBoundingClientRect();
    const option = [...document.querySelectorAll('[role="option"]')].find((o) => o.textContent === long);
    const label = option?.querySelector("[title]");
    return { inWindow: list.left >= 0 && list.right <= window.innerWidth, cut: !!label && label.scrollWidth > label.clientWidth };
  }, LONG_PLAYER);
  assert.deepEqual(choices, { inWindow: true, cut: true });
  await app.keys(Keys.Escape);
});

test("a game whose display lost its kind says so under the name, in words", async () => {
  // The long game's second display was stored without its kind (seedMany).
  await openList("Games", LONG_GAME);
  await card(LONG_GAME);
  await headerTitle(LONG_GAME);
  await optionsItem("Edit");
  await app.find(`${dialog} input[name="name"]`);
  await press("Edit");
  const message = 'Display 2 "Finals": the kind is missing (table or slide).';
  await waitFor(() => app.exec((m) => [...document.querySelectorAll("[role=dialog] p")].some((p) => p.textContent === m), message), {
    message: "the worded check under the name",
  });
  assert.deepEqual(await sidewaysOverflow(), []);
  await shot("long-hidden-check.png");
  await app.keys(Keys.Escape);
  await waitFor(async () => (await app.findAll(dialog)).length === 0, { message: "dialog closed" });
});
