// The game view in the real app: the launch strip of display cards, its "+" menu, the cards'
// buttons, full screen and display windows, and score entry, with the database file read back.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor, sleep, Keys } from "./harness.mjs";
import { scanThroughX } from "./reader.mjs";
import { BOARD_COLORS, UNITS, insertGame, insertPlayers, insertScores, openDatabase } from "./scoreboard.mjs";

const shots = process.env.PLEXADROME_SHOTS ?? "/tmp/plexadrome-shots";
const [POINTS, FLAGS, TIME] = UNITS.map((u) => u.id);
const NEON = "3001";
const CUP = "3002";
const LAB = "3003";
const BADGE = "0xfeed01";

const avatar =
  "data:image/svg+xml;base64," +
  Buffer.from(
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 80 80"><rect width="80" height="80" fill="#3a0ca3"/><circle cx="40" cy="32" r="16" fill="#f72585"/><rect x="16" y="54" width="48" height="20" rx="10" fill="#4cc9f0"/></svg>`,
  ).toString("base64");

const NAMES = ["Ada Lovelace", "Grace Hopper", "Linus", "Katherine Johnson", "Margaret Hamilton", "Alan Turing", "Hedy Lamarr", "Dennis"];
const players = NAMES.map((name, i) => ({
  snowflake: String(6001 + i),
  name,
  data: { ...(i === 0 ? { alternateIds: { badge: BADGE } } : {}), ...(i % 3 === 1 ? { avatarImage: avatar } : {}) },
}));
const [, GRACE, , KATHERINE] = players.map((p) => p.snowflake);

const table = (extra) => ({ rows: 6, category: "table", direction: "descending", sortUnit: POINTS, filteredUnits: [], ...extra });
const neonData = {
  theme: "default",
  mechanics: { units: UNITS },
  colors: BOARD_COLORS,
  placement: { paddingFrame: { top: "2", bottom: "2", left: "3", right: "3" } },
  displays: [
    table({ title: "Top Scores", showSubHeaders: true }),
    table({ title: "Fastest Laps", direction: "ascending", sortUnit: TIME, filteredUnits: [String(TIME)], showAvatars: true }),
    { title: "Tonight", category: "slide", markdown: "# Tonight\n\n## Finals at 21:00\n\nSign up at the **front desk**." },
  ],
};

let app;
let main;
let display;

function db(readonly = true) {
  return new Database(join(app.dataDir, "plexad.db"), { readonly, fileMustExist: true });
}
function query(sql, ...args) {
  const d = db();
  try {
    return d.prepare(sql).all(...args);
  } finally {
    d.close();
  }
}
const gameData = (snowflake) => JSON.parse(query("select data from games where snowflake = ?", snowflake)[0].data);
const byUnit = (rows) => [...rows].sort((a, b) => a.unit_id - b.unit_id);
const scoreRows = (game) => query("select player, unit_id, unit_type, datum from scores where game = ? order by id", game);

before(async () => {
  app = await startApp();
  main = await app.currentWindow();
  const d = await openDatabase(app);
  insertPlayers(d, players);
  d.prepare("insert into rosters (snowflake, name, description, allow, deny, opt_in, opt_out) values (?, 'Finals', '', ?, ?, '[]', '[]')").run(
    "7001",
    JSON.stringify([KATHERINE, GRACE, "6999"]),
    JSON.stringify([GRACE]),
  );
  insertGame(d, { snowflake: NEON, name: "Neon Drift", data: neonData });
  insertGame(d, {
    snowflake: CUP,
    name: "Roster Cup",
    data: { theme: "default", mechanics: { units: [UNITS[0]] }, displays: [table({ title: "Cup" })] },
    roster: "7001",
  });
  insertGame(d, {
    snowflake: LAB,
    name: "Display Lab",
    data: { theme: "default", mechanics: { units: [UNITS[0]] }, displays: [table({ title: "First" }), table({ title: "Second" })] },
  });
  insertScores(
    d,
    NEON,
    players.flatMap((p, i) => [
      [p.snowflake, POINTS, 1200 + ((i * 7919) % 4000)],
      [p.snowflake, TIME, 70 + ((i * 37) % 90)],
    ]),
  );
  d.close();
  // The page read the empty file at start: load it again over the seeded one.
  await app.navigate(await app.url());
  await app.waitForPage();
  // Failures of the game view go to the console only: keep them where the tests can read them.
  await recordConsole();
});
after(async () => {
  await app?.stop();
});

async function recordConsole() {
  await app.exec(() => {
    window.__logged = [];
    for (const level of ["error", "warn"]) {
      const original = console[level].bind(console);
      console[level] = (...args) => {
        window.__logged.push(args.map((a) => (typeof a === "string" ? a : a instanceof Error ? a.message : JSON.stringify(a))).join(" "));
        original(...args);
      };
    }
  });
}
const logged = () => app.exec(() => window.__logged);

async function press(text, tag = "button") {
  await app.click(await app.findByText(text, { tag }));
}

/** Opens a game from the games list, as the operator does. */
async function openGame(name) {
  await app.click('button[aria-label="Games"]');
  await press(name, "*[@role='button']");
  await waitFor(async () => (await app.exec(() => document.querySelector("h1")?.textContent)) === name, { message: `game ${name}` });
  await app.find("[data-launch-strip]");
}

const frames = () =>
  app.exec(() =>
    [...document.querySelectorAll("[data-display-frame]")].map((f) => {
      const r = f.getBoundingClientRect();
      return { width: r.width, height: r.height, index: Number(f.dataset.displayIndex) };
    }),
  );
const card = (index) => `[data-display-frame][data-display-index="${index}"]`;

async function cardMenu(index, item) {
  await waitFor(
    async () => {
      if ((await app.findAll('[role="menu"]')).length === 0) await app.click(`${card(index)} button[aria-label="Display menu"]`);
      await sleep(150);
      return (await app.findAll('[role="menu"] [role="menuitem"]')).length > 0;
    },
    { message: `menu of card ${index}` },
  );
  return app.findByText(item, { tag: "*[@role='menuitem']" });
}

async function addFromPlus(item) {
  // The menu sits after the last card: bring it into the strip's view, as the wheel would.
  await app.exec(() => document.querySelector('button[aria-label="Add display"]').scrollIntoView({ inline: "end", block: "nearest" }));
  await waitFor(
    async () => {
      if ((await app.findAll('[role="menu"]')).length === 0) await app.click('button[aria-label="Add display"]');
      await sleep(150);
      return (await app.findAll('[role="menu"] [role="menuitem"]')).length > 0;
    },
    { message: "the + menu" },
  );
  await press(item, "*[@role='menuitem']");
}

async function setWindowSize(width, height) {
  await app.post("/window/rect", { width, height });
  await waitFor(() => app.exec((w, h) => innerWidth === w && innerHeight === h, width, height), { message: `${width}x${height}` });
}

/** Every card as tall as its wrapper less 32 px, the wrapper half the window less 120 px, 1.5 times as wide. */
async function cardsFit() {
  const height = (await app.exec(() => innerHeight)) / 2 - 120 - 32;
  await waitFor(async () => (await frames()).every((f) => Math.abs(f.height - height) < 1), { message: `cards ${height} px high` });
  for (const f of await frames()) assert.ok(Math.abs(f.width - 1.5 * f.height) < 1, `card ${f.index}: ${f.width} x ${f.height}`);
}

test("the launch strip at 1024x800: one card per display, sized from the window, and the wheel moves it sideways", async () => {
  await openGame("Neon Drift");
  await waitFor(async () => (await frames()).length === 3, { message: "three cards" });
  assert.deepEqual(await app.exec(() => [innerWidth, innerHeight]), [1024, 800]);
  await cardsFit();
  assert.equal((await frames())[0].height, 248);
  assert.ok(await app.exec(() => !!document.querySelector('[data-display-index="0"] [data-display-table]')));
  assert.ok(await app.exec(() => !!document.querySelector('[data-display-index="2"] [data-display-slide]')));

  await setWindowSize(1280, 960);
  await cardsFit();
  await setWindowSize(1024, 800);
  await cardsFit();

  const positions = () =>
    app.exec(() => {
      const strip = document.querySelector("[data-launch-strip]").closest("[data-radix-scroll-area-viewport]");
      const form = document.querySelector("[data-score-entry]").closest("[data-radix-scroll-area-viewport]");
      return {
        strip: strip.scrollLeft,
        stripTop: strip.scrollTop,
        form: form.scrollTop,
        page: document.scrollingElement.scrollTop,
        main: document.querySelector("main").scrollTop,
      };
    });
  const strip = await app.find("[data-launch-strip]");
  await app.post("/actions", {
    actions: [
      {
        type: "wheel",
        id: "wheel",
        actions: [{ type: "scroll", x: 0, y: 0, deltaX: 0, deltaY: 200, origin: { "element-6066-11e4-a52e-4f735466cecf": strip.element } }],
      },
    ],
  });
  await waitFor(async () => (await positions()).strip > 0, { message: "the strip scrolled sideways" });
  const after = await positions();
  assert.deepEqual({ ...after, strip: 0 }, { strip: 0, stripTop: 0, form: 0, page: 0, main: 0 }, "nothing else moved");
});

test("New Table and New Slide append titled displays that stay; Delete asks first and shifts the cards; the first card's Delete is disabled", async () => {
  await openGame("Display Lab");
  await waitFor(async () => (await frames()).length === 2, { message: "two cards" });
  await addFromPlus("New Table");
  await waitFor(async () => (await frames()).length === 3, { message: "the new table's card" });
  await addFromPlus("New Slide");
  await waitFor(async () => (await frames()).length === 4, { message: "the new slide's card" });
  const base = { rows: 6, direction: "descending", sortUnit: POINTS, filteredUnits: [] };
  const first = { ...base, title: "First", category: "table" };
  const second = { ...base, title: "Second", category: "table" };
  const added = [
    { title: "table 3", rows: 5, category: "table", filteredUnits: [] },
    { title: "slide 4", rows: 5, category: "slide", filteredUnits: [] },
  ];
  assert.deepEqual(gameData(LAB).displays, [first, second, ...added]);
  assert.ok(await app.exec(() => !!document.querySelector('[data-display-index="3"] [data-display-slide]')));

  const disabled = await cardMenu(0, "Delete");
  assert.equal(await app.attribute(disabled, "data-disabled"), "");
  await app.click(disabled).catch(() => {});
  await sleep(300);
  assert.equal((await app.findAll('[data-confirm="delete-display"]')).length, 0, "nothing to confirm for the first display");
  await app.keys(Keys.Escape);

  await app.click(await cardMenu(1, "Delete"));
  await app.find('[data-confirm="delete-display"]');
  assert.match(await app.exec(() => document.querySelector('[data-confirm="delete-display"]').textContent), /Delete the display Second\?/);
  await press("Cancel");
  await waitFor(async () => (await app.findAll('[data-confirm="delete-display"]')).length === 0, { message: "confirmation closed" });
  assert.equal(gameData(LAB).displays.length, 4, "a cancelled delete keeps the display");

  await app.click(await cardMenu(1, "Delete"));
  await press("Delete");
  await waitFor(async () => (await frames()).length === 3, { message: "three cards left" });
  assert.deepEqual(gameData(LAB).displays, [first, ...added]);
  assert.ok(await app.exec(() => !!document.querySelector('[data-display-index="2"] [data-display-slide]')), "the slide moved to index 2");

  // A fresh page shows what was stored.
  await app.navigate(await app.url());
  await app.waitForPage();
  await recordConsole();
  await openGame("Display Lab");
  await waitFor(async () => (await frames()).length === 3, { message: "three cards after a reload" });
});

test("full screen shows the display in the controller and Escape closes it; a slide previews as the slide; a second window is only logged", async () => {
  await openGame("Neon Drift");
  await app.click(`${card(0)} button[aria-label="Full screen"]`);
  await app.find('[data-modal="displayTable"] [data-display-table]');
  await sleep(500);
  await app.screenshot(join(shots, "game-view-full-screen.png"));
  // The request itself (set_fullscreen of "main" to true) is not seen here: this display has no
  // window manager to act on it, so the window stays as it is and answers that it is not full screen.
  await app.keys(Keys.Escape);
  await waitFor(async () => (await app.findAll('[data-modal="displayTable"]')).length === 0, { message: "dialog closed" });
  assert.equal((await app.invoke("plugin:window|is_fullscreen", { label: "main" })).value, false);
  const closed = await app.execAsync(async () => {
    const { useExperienceStore } = await window.__dataLayer();
    const e = useExperienceStore.getState().experience;
    return { modal: e.modal, subSelected: e.subSelected };
  });
  assert.deepEqual(closed, { modal: "none", subSelected: null });

  await app.click(`${card(2)} button[aria-label="Preview"]`);
  await app.find('[data-modal="displayTable"] [data-display-slide]');
  assert.equal((await app.findAll('[data-modal="displayTable"] [data-display-table]')).length, 0);
  await app.keys(Keys.Escape);
  await waitFor(async () => (await app.findAll('[data-modal="displayTable"]')).length === 0, { message: "preview closed" });

  await app.click(await cardMenu(1, "Edit"));
  const state = await app.execAsync(async () => {
    const { useExperienceStore } = await window.__dataLayer();
    const e = useExperienceStore.getState().experience;
    return { view: e.view, subView: e.subView, subSelected: e.subSelected, game: e.selected.game?.snowflake };
  });
  assert.deepEqual(state, { view: "game", subView: "displayConfig", subSelected: 1, game: NEON });
  assert.equal((await app.findAll('[data-tab] button[aria-pressed="true"]')).length, 0, "no tab is chosen");
  await app.click('[data-tab="main"]');
  await app.find("[data-launch-strip]");

  const title = `Plexadrome Display - ${NEON} (1)`;
  await app.click(`${card(0)} button[aria-label="New window"]`);
  display = await app.switchToWindow(title);
  await app.switchTo(main);
  const count = (await app.windows()).length;
  await app.click(`${card(0)} button[aria-label="New window"]`);
  await waitFor(async () => (await logged()).some((l) => l.startsWith("Failed to open display window:")), { message: "the refusal logged" });
  assert.equal((await app.windows()).length, count, "no second window");
  assert.ok(
    (await app.windowList()).some((w) => w.handle === display && w.title === title),
    "the open window stays",
  );
});

// ---- score entry ----

const form = "[data-score-entry]";
const unitField = (unit) => `${form} input[name="unit_${unit}"]`;
const errorLine = () => app.exec((f) => document.querySelector(`${f} [role=alert]`)?.textContent ?? "", form);

async function shows(message) {
  await waitFor(async () => (await errorLine()) === message, { message: `"${message}"` });
}

async function fill(unit, text) {
  // Focusing empties the field; the typed text follows.
  await app.click(unitField(unit));
  await app.type(unitField(unit), text);
}

async function pick(name) {
  const button = await app.findByText(name, { tag: "button" });
  // A row cut by the list's lower edge has its centre out of sight: the operator scrolls to it.
  await app.exec(
    (f, n) => [...document.querySelectorAll(`${f} [data-player]`)].find((b) => b.textContent.includes(n))?.scrollIntoView({ block: "nearest" }),
    form,
    name,
  );
  await app.click(button);
  await app.find(`${form} [data-selected-player]`);
}

const listedNames = () => app.exec((f) => [...document.querySelectorAll(`${f} [data-player] span span:first-child`)].map((s) => s.textContent), form);

async function addScore() {
  await app.click(await app.findByText("Add Score", { tag: "button" }));
}

/** Waits until the form is back to no player and no values after a successful submit. */
async function formReset() {
  await waitFor(async () => (await app.findAll(`${form} [data-selected-player]`)).length === 0, { message: "the form reset" });
}

test("score entry: messages for a missing value or player, two units saved as two rows with two events, and a reset form", async () => {
  await app.switchTo(display);
  await app.exec(() => {
    window.__events = [];
    window.__plexadromeIpc.subscribe((event, payload) => event === "score-updated" && window.__events.push(JSON.parse(payload)));
  });
  await app.switchTo(main);
  const before = scoreRows(NEON);

  await addScore();
  await shows("Please enter a value for at least one unit");
  await fill(POINTS, "120");
  await addScore();
  await shows("Please select a player");
  assert.deepEqual(scoreRows(NEON), before);

  await pick("Hedy Lamarr");
  await fill(TIME, "1:30");
  await addScore();
  await formReset();
  // The units' saves run at once: their rows may land in either order.
  assert.deepEqual(byUnit(scoreRows(NEON).slice(before.length)), [
    { player: "6007", unit_id: POINTS, unit_type: "score", datum: 120 },
    { player: "6007", unit_id: TIME, unit_type: "time", datum: 90 },
  ]);
  assert.equal(await errorLine(), "", "the error line is cleared");
  assert.equal(await app.property(unitField(POINTS), "value"), "");
  assert.equal(await app.property(unitField(TIME), "value"), "");

  await app.switchTo(display);
  await waitFor(async () => (await app.exec(() => window.__events.length)) === 2, { message: "two score-updated events" });
  assert.deepEqual(
    (await app.exec(() => window.__events)).map((e) => [e.gameId, e.score.datum]).sort(),
    [
      [NEON, 120],
      [NEON, 90],
    ].sort(),
  );
  await app.switchTo(main);
});

test("a flag ticked then unticked saves 0 and an untouched flag saves nothing", async () => {
  const before = scoreRows(NEON).length;
  await pick("Linus");
  await app.click(unitField(FLAGS));
  await app.click(unitField(FLAGS));
  assert.equal(await app.property(unitField(FLAGS), "checked"), false);
  await addScore();
  await formReset();
  assert.deepEqual(scoreRows(NEON).slice(before), [{ player: "6003", unit_id: FLAGS, unit_type: "flag", datum: 0 }]);

  await pick("Linus");
  await fill(POINTS, "5");
  await addScore();
  await formReset();
  assert.deepEqual(scoreRows(NEON).slice(before + 1), [{ player: "6003", unit_id: POINTS, unit_type: "score", datum: 5 }]);
});

test("refused values write nothing to the file; after the correction each score is saved once", async () => {
  await pick("Dennis");
  const file = () => query("select * from scores order by id");
  const before = file();
  const blank = "Please enter a value for Points";
  const notWhole = "Please enter Points as a whole number";
  const badTime = "Please enter Time as hh:mm:ss, mm:ss or seconds";
  // Each message differs from the one before, so that a stale one is never taken for the answer.
  for (const [points, time, message] of [
    ["   ", "1:00", blank],
    ["Infinity", "1:00", notWhole],
    ["50", "abc", badTime],
    ["1e999", "1:00", "Please enter Points as a whole number from -9007199254740991 to 9007199254740991"],
    ["50", "1;30", badTime],
    ["12abc", "1:00", notWhole],
    ["50", "1::2", badTime],
    ["  ", "1:00", blank],
    ["50", "1:2:3:4", badTime],
  ]) {
    await fill(POINTS, points);
    await fill(TIME, time);
    await addScore();
    await shows(message);
    assert.deepEqual(file(), before, `${JSON.stringify([points, time])} writes nothing`);
  }
  assert.ok(await app.find(`${form} [data-selected-player="6008"]`), "the player stays");
  await fill(POINTS, "50");
  await fill(TIME, "1:75");
  await addScore();
  await formReset();
  await addScore();
  await shows("Please enter a value for at least one unit");
  assert.deepEqual(
    byUnit(file().slice(before.length)).map((r) => [r.player, r.unit_id, r.datum]),
    [
      ["6008", POINTS, 50],
      ["6008", TIME, 135],
    ],
  );
});

test("the reader typed through the X server fills the search and picks nobody; a roster's allow list limits the players", async () => {
  await app.click(`${form} button[aria-label="Arm reader"]`);
  await app.find(`${form} input[name="playerSearch"][data-armed]`);
  assert.equal(await app.exec(() => document.activeElement?.getAttribute("name")), "playerSearch");
  // A display window is open: the scan goes to the controller's window.
  await scanThroughX(app, {
    code: BADGE,
    disarmed: async () => (await app.findAll(`${form} input[data-armed]`)).length === 0,
    rearm: async () => {
      if ((await app.findAll(`${form} input[data-armed]`)).length === 0) await app.click(`${form} button[aria-label="Arm reader"]`);
    },
  });
  assert.equal(await app.property(`${form} input[name="playerSearch"]`, "value"), BADGE);
  assert.deepEqual(await listedNames(), ["Ada Lovelace"]);
  assert.equal((await app.findAll(`${form} [data-selected-player]`)).length, 0, "nobody is picked for the operator");
  await app.clear(`${form} input[name="playerSearch"]`);
  await app.type(`${form} input[name="playerSearch"]`, "nobody-here");
  await app.findByText("No players found");

  await openGame("Roster Cup");
  await waitFor(async () => (await listedNames()).length === 2, { message: "the allowed players" });
  // In the player list's order (by name); the deny list is not read.
  assert.deepEqual(await listedNames(), ["Grace Hopper", "Katherine Johnson"]);
  await pick("Katherine Johnson");
  await fill(POINTS, "77");
  await addScore();
  await formReset();
  assert.deepEqual(scoreRows(CUP), [{ player: KATHERINE, unit_id: POINTS, unit_type: "score", datum: 77 }]);
});

test("a score entered in the controller ranks at once in the open display window and in the card's preview", async () => {
  await openGame("Neon Drift");
  await pick("Grace Hopper");
  await fill(POINTS, "99999");
  await addScore();
  await formReset();
  const topRow = () => app.exec(() => [...(document.querySelector("[data-row=player]")?.children ?? [])].map((c) => c.textContent));
  const cardTopRow = () => app.exec(() => document.querySelector('[data-display-index="0"] [data-row=player]')?.textContent ?? "");
  await waitFor(async () => (await cardTopRow()).includes("99999"), { message: "the card's first row" });
  await app.switchTo(display);
  await waitFor(async () => (await topRow()).includes("99999"), { message: "the display window's first row" });
  assert.equal((await topRow())[0], "Grace Hopper");
  await app.switchTo(main);
});

test("screenshots of the game view with two tables and a slide, and of score entry, whose entries and controls a resize keeps in sight", async () => {
  await openGame("Neon Drift");
  const sizes = [
    [1024, 800],
    [1920, 1080],
  ];
  // The pointer leaves the cards, and their buttons' fade has ended before the picture.
  const still = async (width, height) => {
    await app.pointer({ x: width - 10, y: height - 10 });
    await waitFor(() => app.exec(() => document.getAnimations().every((a) => a.playState !== "running")), { message: "no transition running" });
  };
  for (const [width, height] of sizes) {
    await setWindowSize(width, height);
    await cardsFit();
    await still(width, height);
    await app.screenshot(join(shots, `game-view-${width}x${height}.png`));
  }
  await pick("Margaret Hamilton");
  await fill(POINTS, "4200");
  await fill(TIME, "1:23");
  await app.click(unitField(FLAGS));
  const entry = () =>
    app.exec(
      (f, units) => {
        const field = (unit) => document.querySelector(`${f} input[name="unit_${unit}"]`);
        const inSight = (el) => {
          const r = el.getBoundingClientRect();
          return r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
        };
        const controls = [...units.map(field), document.querySelector(`${f} [data-selected-player]`), document.querySelector(`${f} [data-add-score]`)];
        return {
          player: document.querySelector(`${f} [data-selected-player]`)?.textContent,
          values: [field(units[0]).value, field(units[1]).checked, field(units[2]).value],
          outOfSight: controls.filter((el) => !el || !inSight(el)).map((el) => el?.outerHTML.slice(0, 80) ?? "missing"),
        };
      },
      form,
      [POINTS, FLAGS, TIME],
    );
  for (const [width, height] of sizes.reverse()) {
    await setWindowSize(width, height);
    await still(width, height);
    const shown = await entry();
    assert.match(shown.player, /Margaret Hamilton/, `${width}x${height}`);
    assert.deepEqual(shown.values, ["4200", true, "1:23"], `${width}x${height}`);
    assert.deepEqual(shown.outOfSight, [], `${width}x${height}`);
    await app.screenshot(join(shots, `score-entry-${width}x${height}.png`));
  }
  await setWindowSize(1024, 800);
});
