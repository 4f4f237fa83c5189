// The controller and the display windows as assistive technology and a keyboard-only operator
// meet them: axe-core run inside the real pages (every view, design tab and dialog, a display
// window with a table and with a slide), and the main paths done with real key events alone,
// the slide editor's toolbar among them; and the slide editor's preview against the board.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { startApp, waitFor, sleep, Keys } from "./harness.mjs";
import { insertGame, insertPlayers, openDatabase, openDisplay, waitForDisplay, UNITS } from "./scoreboard.mjs";

const shots = process.env.PLEXADROME_SHOTS ?? "/tmp/plexadrome-shots";
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const dialog = '[role="dialog"]';

const GAME = "5100000000000000001";
const SLIDES = "5100000000000000002";
const TYPOGRAPHY = "5100000000000000003";
const ADA = "5200000000000000001";
const GRACE = "5200000000000000002";

// A slide with one of every element Markdown draws.
const EVERY_ELEMENT = [
  "# Heading one",
  "## Heading two",
  "### Heading three",
  "#### Heading four",
  "A paragraph with [a link](https://example.com), `code`, **bold**, *italic* and ~~struck~~ text.",
  "- first\n- second\n  - nested",
  "1. one\n2. two",
  "> quoted",
  "| Name | Score |\n| --- | ---: |\n| Ada | 120 |",
  "---",
  "```\ncode block\n```",
].join("\n\n");

let app;
let main;
before(async () => {
  app = await startApp();
  main = await app.currentWindow();
  const db = await openDatabase(app);
  insertGame(db, {
    snowflake: GAME,
    name: "Neon Drift",
    data: {
      theme: "default",
      mechanics: { units: UNITS },
      displays: [
        { title: "High Scores", rows: 5, category: "table", sortUnit: 101, direction: "descending", filteredUnits: [], showAvatars: true },
        { title: "Welcome", rows: 5, category: "slide", markdown: "# Welcome\n\nScores at **9 pm**.\n\n- first\n- second" },
      ],
    },
  });
  insertGame(db, {
    snowflake: SLIDES,
    name: "Quiz Night",
    data: { theme: "cyTerminal", displays: [{ title: "Rules", rows: 5, category: "slide", markdown: "# Rules\n\nNo phones." }] },
  });
  insertGame(db, { snowflake: TYPOGRAPHY, name: "Type Specimen", data: { displays: [{ title: "All", rows: 5, category: "slide", markdown: EVERY_ELEMENT }] } });
  insertPlayers(db, [
    { snowflake: ADA, name: "Ada Lovelace", data: { bio: "Counts everything", alternateIds: { tag: "C0FFEE12" } } },
    { snowflake: GRACE, name: "Grace Hopper", data: {} },
  ]);
  db.prepare("insert into rosters (snowflake, name, description, allow, deny, opt_in, opt_out) values (?, ?, ?, ?, ?, ?, ?)").run(
    "5300000000000000001",
    "Finals",
    "The last eight",
    JSON.stringify([ADA]),
    JSON.stringify([]),
    JSON.stringify([GRACE]),
    JSON.stringify([]),
  );
  db.close();
});
after(async () => {
  await app?.stop();
});

// ---- axe ----

/** The critical and serious violations axe-core finds in the current window, one line per element. */
async function violations() {
  // The web view paints, and the dialogs' opening animation ends, a moment after the DOM is ready.
  await sleep(400);
  return app.execAsync(async (source) => {
    if (!window.axe) (0, eval)(source);
    // Small targets are checked too (off by default): a 24 px target is what a finger or a shaky hand needs.
    const result = await window.axe.run(document, { resultTypes: ["violations"], rules: { "target-size": { enabled: true } } });
    return result.violations
      .filter((v) => v.impact === "critical" || v.impact === "serious")
      .flatMap((v) =>
        v.nodes.map((n) => `${v.impact} ${v.id}: ${n.target.join(" ")} ${n.html.slice(0, 160)}${n.any[0]?.message ? ` (${n.any[0].message})` : ""}`),
      );
  }, axeSource);
}

async function assertClean(what) {
  const found = await violations();
  if (found.length > 0) assert.fail(`${what}:\n  ${found.join("\n  ")}`);
}

/** Sets the controller's navigation as the page's own controls would, and waits for `ready`. */
async function show({ view, selected = {}, subView, subSelected, modal = "none" }, ready) {
  await app.switchTo(main);
  await app.execAsync(
    async (v, sel, sv, ss, m) => {
      const d = await window.__dataLayer();
      // From the games list, so that the view asked for is drawn afresh.
      d.useExperienceStore.getState().setExpModal("none");
      d.useExperienceStore.getState().setExpView("home");
      d.useExperienceStore.getState().setExpSelected({});
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      d.clearGamesCache();
      await Promise.all([d.useGameStore.getState().fetchGames(), d.usePlayerStore.getState().fetchPlayers(), d.useRosterStore.getState().fetchRosters()]);
      const pick = (list, s) => list.find((r) => r.snowflake === s);
      const record = sel.game
        ? { game: pick(d.useGameStore.getState().games, sel.game) }
        : sel.player
          ? { player: pick(d.usePlayerStore.getState().players, sel.player) }
          : sel.roster
            ? { roster: pick(d.useRosterStore.getState().rosters, sel.roster) }
            : {};
      const x = d.useExperienceStore.getState();
      x.setExpModal("none");
      x.setExpView(v);
      x.setExpSelected(record);
      if (sv) x.setExpSubView(sv);
      if (ss !== null) x.setExpSubSelected(ss);
      if (m !== "none") x.setExpModal(m);
    },
    view,
    selected,
    subView ?? null,
    subSelected ?? null,
    modal,
  );
  await app.findByText(ready, { timeout: 10000 });
}

const ROSTER = "5300000000000000001";

const views = [
  ["the games list", { view: "home" }, "Neon Drift"],
  ["the players list", { view: "players" }, "Counts everything"],
  ["a player's view", { view: "player", selected: { player: ADA } }, "Included in Games"],
  ["the rosters list", { view: "rosters" }, "The last eight"],
  ["a roster's view", { view: "roster", selected: { roster: ROSTER } }, "Banned Players"],
  ["the game's Launch tab", { view: "game", selected: { game: GAME } }, "Update Player"],
  ["the game's Styles tab", { view: "game", selected: { game: GAME }, subView: "styles" }, "Fonts"],
  ["the game's Media tab", { view: "game", selected: { game: GAME }, subView: "media" }, "Branding & Game Default Media"],
  ["the game's Layout tab", { view: "game", selected: { game: GAME }, subView: "layout" }, "Placement"],
  ["the game's Mechanics tab", { view: "game", selected: { game: GAME }, subView: "mechanics" }, "Units and Values"],
  ["a table's configuration", { view: "game", selected: { game: GAME }, subView: "displayConfig", subSelected: 0 }, "Table Display Configuration"],
  ["a slide's configuration", { view: "game", selected: { game: GAME }, subView: "displayConfig", subSelected: 1 }, "Slide Display Configuration"],
];

test("the controller's views and design tabs have no critical or serious violations", async (t) => {
  for (const [what, nav, ready] of views) {
    await t.test(what, async () => {
      await show(nav, ready);
      await assertClean(what);
    });
  }
});

const onGame = { view: "game", selected: { game: GAME } };
const onPlayer = { view: "player", selected: { player: ADA } };
const onRoster = { view: "roster", selected: { roster: ROSTER } };
const dialogs = [
  ["newGame", { view: "home" }, "Create Game"],
  ["editGame", onGame, "Edit Game"],
  ["deleteGame", onGame, "Delete Game"],
  ["newPlayer", { view: "players" }, "Create Player"],
  ["editPlayer", onPlayer, "Edit Player"],
  ["deletePlayer", onPlayer, "Delete Player"],
  ["newRoster", { view: "rosters" }, "Create Roster"],
  ["editRoster", onRoster, "Edit Roster"],
  ["deleteRoster", onRoster, "Delete Roster"],
  ["capturePhoto", onPlayer, "Capture Photo"],
  ["manageAlternateIds", onPlayer, "Configure Alternate Ids"],
];

test("every dialog open has no critical or serious violations", async (t) => {
  for (const [modal, nav, ready] of dialogs) {
    await t.test(modal, async () => {
      await show({ ...nav, modal }, ready);
      await app.find(dialog);
      await assertClean(`dialog ${modal}`);
    });
  }
  for (const [index, ready] of [
    [0, "High Scores"],
    [1, "Scores at"],
  ]) {
    await t.test(`displayTable of display ${index + 1}`, async () => {
      await show({ ...onGame, subSelected: index, modal: "displayTable" }, ready);
      await app.find(`${dialog}[data-modal="displayTable"]`);
      await assertClean(`the full-screen display ${index + 1}`);
    });
  }
  await t.test("the colour picker", async () => {
    await show({ ...onGame, subView: "styles" }, "Fonts");
    if ((await app.findAll('button[aria-label="Pick Background Color"]')).length === 0) await app.click("[role=switch]");
    const pick = 'button[aria-label="Pick Background Color"]';
    await app.find(pick);
    // The colour section opens with a short animation: a press that lands before it ends is made again.
    await waitFor(
      async () => {
        if ((await app.findAll('input[aria-label="Hex"]')).length > 0) return true;
        await app.exec((s) => document.querySelector(s).scrollIntoView({ block: "center" }), pick);
        await app.click(pick);
        await sleep(200);
        return (await app.findAll('input[aria-label="Hex"]')).length > 0;
      },
      { message: "the colour picker open" },
    );
    await assertClean("the colour picker");
    await app.keys(Keys.Escape);
  });
  await t.test("the header's Options menu", async () => {
    await show(onPlayer, "Included in Games");
    await app.click(await app.findByText("Options", { tag: "button" }));
    await app.find('[role="menu"]');
    await assertClean("the Options menu");
    await app.keys(Keys.Escape);
    await waitFor(async () => (await app.findAll('[role="menu"]')).length === 0, { message: "menu closed" });
  });
});

test("display windows with a table and with a slide have no critical or serious violations", async (t) => {
  for (const [what, game, index, selector] of [
    ["a table", GAME, 0, "[data-table-container]"],
    ["a slide", GAME, 1, "[data-slide-container]"],
    ["a slide in a theme", SLIDES, 0, "[data-slide-container]"],
  ]) {
    await t.test(what, async () => {
      await app.switchTo(main);
      const handle = await openDisplay(app, game, index);
      await waitForDisplay(app, selector);
      try {
        await assertClean(`display window with ${what}`);
      } finally {
        await app.switchTo(handle);
        await app.closeWindow();
        await app.switchTo(main);
      }
    });
  }
});

// ---- keyboard alone ----

/** Presses keys as real key events; a chord such as [Keys.Shift, Keys.Tab] is held together. */
async function press(...keys) {
  const actions = [...keys.map((value) => ({ type: "keyDown", value })), ...keys.reverse().map((value) => ({ type: "keyUp", value }))];
  await app.post("/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  await app.delete("/actions").catch(() => {});
}

/** What has the focus, as the operator would tell it: its role or element and its name. */
function focused() {
  return app.exec(() => {
    const a = document.activeElement;
    if (!a || a === document.body) return "the page";
    const control = a.matches("button, [role=button], [role=menuitem], [role=option]");
    const name = (a.getAttribute("aria-label") ?? (a.tagName === "INPUT" ? a.name : control ? a.textContent : "") ?? "").trim();
    return `${a.getAttribute("role") ?? a.tagName.toLowerCase()} ${name}`.trim();
  });
}

async function focusIs(expected, message = expected) {
  let now;
  await waitFor(async () => (now = await focused()) === expected, { message: `focus on ${message}` }).catch((e) =>
    assert.fail(`${e.message}; it is on ${now}`),
  );
}

/** Tabs (backwards with `back`) until the focus is on `expected` (a text, or a pattern), as an operator would. */
async function tabTo(expected, { back = false, limit = 40 } = {}) {
  const seen = [];
  for (let i = 0; i < limit; i++) {
    await press(...(back ? [Keys.Shift, Keys.Tab] : [Keys.Tab]));
    const now = await focused();
    if (typeof expected === "string" ? now === expected : expected.test(now)) return;
    seen.push(now);
  }
  assert.fail(`Tab never reached ${expected}: ${seen.join(" | ")}`);
}

async function typeKeys(text) {
  await app.keys(text);
}

const headerTitle = (text) =>
  waitFor(async () => (await app.exec(() => document.querySelector("h1")?.textContent ?? "")) === text, { message: `header ${text}` });

test("by keyboard alone: a player is created, a dialog closed, and the focus lands back where the operator was", async () => {
  await show({ view: "home" }, "Neon Drift");
  await app.exec(() => document.activeElement?.blur());

  await tabTo("button Players");
  await press(Keys.Enter);
  await app.findByText("Counts everything");

  // A dialog closed by Escape gives the focus back to its opener, though the list reloaded meanwhile.
  await tabTo("button Create New Player");
  await press(Keys.Enter);
  await app.find(dialog);
  await focusIs("input name", "the dialog's name field");
  await press(Keys.Escape);
  await waitFor(async () => (await app.findAll(dialog)).length === 0, { message: "dialog closed" });
  await focusIs("button Create New Player");

  // Created: the new player's view, the focus on the main area, from where Tab goes on.
  await press(Keys.Enter);
  await focusIs("input name", "the dialog's name field");
  await typeKeys("Walk-up Wanda");
  await tabTo("button Lets' Go!");
  await press(Keys.Enter);
  await headerTitle("Walk-up Wanda");
  await focusIs("main", "the main area");
  await app.screenshot(join(shots, "keyboard-player-created.png"));

  // A dialog from the Options menu: opened, filled, closed; the focus goes back to Options.
  await tabTo("menuitem Options", { back: true });
  await press(Keys.Enter);
  await app.find('[role="menu"]');
  for (let i = 0; i < 6 && (await focused()) !== "menuitem Alternate IDs"; i++) await press(Keys.ArrowDown);
  await focusIs("menuitem Alternate IDs");
  await press(Keys.Enter);
  await app.findByText("Configure Alternate Ids");
  await focusIs("input alternateId_key_new", "the new key field");
  await press(Keys.Escape);
  await waitFor(async () => (await app.findAll(dialog)).length === 0, { message: "dialog closed" });
  await focusIs("menuitem Options");
  await waitFor(() => app.exec(() => !document.querySelector(".plx-fade")), { message: "overlay gone" });
  await sleep(300);
  await app.screenshot(join(shots, "keyboard-focus-back-on-options.png"));

  // Deleted: the player's view goes, and with it the Options menu; the focus waits on the list.
  await press(Keys.Enter);
  await app.find('[role="menu"]');
  for (let i = 0; i < 6 && (await focused()) !== "menuitem Delete"; i++) await press(Keys.ArrowDown);
  await press(Keys.Enter);
  await app.findByText("Delete Player");
  await focusIs("input name", "the name to confirm");
  await typeKeys("Walk-up Wanda");
  await tabTo("button Confirm");
  await press(Keys.Enter);
  await headerTitle("PLEXADROME • High Scores Made Easy!");
  await focusIs("main", "the main area");
  await tabTo("input searchValue");

  // A card opens by keyboard too, and Back returns; each time the pressed control goes with its
  // view and the focus waits on the main area.
  await tabTo(/^button Ada Lovelace/);
  await press(Keys.Enter);
  await headerTitle("Ada Lovelace");
  await focusIs("main", "the main area");
  await tabTo("button Back", { back: true });
  await press(Keys.Enter);
  await headerTitle("PLEXADROME • High Scores Made Easy!");
  await focusIs("main", "the main area");
});

test("by keyboard alone: players are put on a roster and taken off it, and the focus stays in the list", async () => {
  await show({ view: "roster", selected: { roster: ROSTER } }, "Banned Players");
  await app.exec(() => document.activeElement?.blur());
  await tabTo(/^combobox items/);
  await press(Keys.Enter);
  await app.find('[role="listbox"]');
  await focusIs("option Grace Hopper");
  await press(Keys.Enter);
  await app.findByText("Grace Hopper", { tag: "*[@role='button']" });
  // Picked: the choice keeps the focus for the next pick.
  await focusIs("combobox items");

  // Taken off: the badge that takes its place has the focus, then the choice once the list is empty.
  await tabTo("button Ada Lovelace", { back: true });
  await press(Keys.Enter);
  await focusIs("button Grace Hopper");
  await press(" ");
  await app.findByText("All non-banned players allowed.");
  await focusIs("combobox items");
});

// ---- the slide editor ----

const ArrowLeft = "\uE012";
const ArrowRight = "\uE014";

const slideText = () => app.exec(() => document.querySelector(".slide-editor textarea").value);

async function textIs(expected, what) {
  let now;
  await waitFor(async () => (now = await slideText()) === expected, { message: what }).catch((e) =>
    assert.fail(`${e.message}; the text is ${JSON.stringify(now)}`),
  );
}

/** Empties the slide's text from the text area, by keyboard. */
async function emptyText() {
  if ((await focused()) !== "textarea") await tabTo("textarea");
  await press(Keys.Control, "a");
  await press(Keys.Backspace);
  await textIs("", "the text emptied");
}

/** Lets the web view paint what the last key press changed, for a screenshot. */
const painted = () => app.execAsync(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

test("by keyboard alone: every tool of the slide editor is reached by Tab, named, and used with Enter, Space and arrows", async () => {
  await show({ ...onGame, subView: "displayConfig", subSelected: 1 }, "Slide Display Configuration");
  const stored = await slideText();
  await app.exec(() => document.activeElement?.blur());
  // Each tool in the toolbar's order, named by its title.
  const tools = await app.exec(() =>
    [...document.querySelectorAll(".slide-editor .rc-md-navigation button")].filter((b) => b.getClientRects().length > 0).map((b) => `button ${b.title}`),
  );
  assert.equal(tools.length, 17, tools.join(" | "));
  await tabTo(tools[0], { limit: 60 });
  const reached = [await focused()];
  for (let i = 1; i < tools.length; i++) {
    await press(Keys.Tab);
    reached.push(await focused());
  }
  assert.deepEqual(reached, tools);
  await press(Keys.Tab);
  await focusIs("textarea", "the slide's text");

  // The image tool inserts the Markdown and draws no file chooser. Undo and redo come before
  // any typing: the editor's history records typing a moment later, and would record it after
  // a tool's insertion made meanwhile.
  assert.equal(await app.exec(() => document.querySelectorAll(".slide-editor input[type=file]").length), 0, "no file chooser");
  await tabTo("button Image", { back: true });
  await press(Keys.Enter);
  await waitFor(async () => (await slideText()).replace("![]()", "") === stored, { message: "an image template inserted" });
  const withImage = await slideText();
  await tabTo("button Undo");
  await press(Keys.Enter);
  await textIs(stored, "undone");
  await press(Keys.Tab);
  await focusIs("button Redo");
  await painted();
  await app.screenshot(join(shots, "keyboard-slide-tool-focus.png"));
  await press(" ");
  await textIs(withImage, "redone");

  // Clear asks first, as the editor does; the answer is given here, as the driver cannot reach
  // the web view's own dialog.
  await tabTo("button Clear", { back: true });
  for (const [answer, after] of [
    [false, withImage],
    [true, ""],
  ]) {
    await app.exec((a) => {
      window.asked = undefined;
      window.confirm = (question) => ((window.asked = question), a);
    }, answer);
    await press(Keys.Enter);
    await waitFor(() => app.exec(() => typeof window.asked === "string"), { message: "the confirmation" });
    await textIs(after, `the text after answering ${answer}`);
  }

  // A plain tool inserts at the caret and hands the focus to the text.
  await tabTo("button Bold", { back: true });
  await press(Keys.Enter);
  await textIs("****", "bold inserted by Enter");
  await focusIs("textarea", "the text after a tool");
  await emptyText();
  await tabTo("button Horizontal rule", { back: true });
  await press(" ");
  await textIs("---", "a rule inserted by Space");

  // Heading levels: a key press opens the list on its first level, the arrows move, Space picks.
  await emptyText();
  await tabTo("button Heading", { back: true });
  await press(Keys.Enter);
  await focusIs("button H1");
  await press(Keys.ArrowDown);
  await press(Keys.ArrowDown);
  await focusIs("button H3");
  await press(Keys.ArrowUp);
  await focusIs("button H2");
  await painted();
  await app.screenshot(join(shots, "keyboard-slide-heading-levels.png"));
  await press(" ");
  await textIs("\n## \n", "a level 2 heading");
  assert.equal(await app.attribute('button[aria-label="Heading"]', "aria-expanded"), "false");

  // Escape closes the list and gives the focus back to its tool.
  await tabTo("button Heading", { back: true });
  await press(Keys.ArrowDown);
  await focusIs("button H1");
  await press(Keys.Escape);
  await focusIs("button Heading");
  assert.equal(await app.attribute('button[aria-label="Heading"]', "aria-expanded"), "false");

  // Table size: the arrows grow the table and stop at its edges, Enter inserts it.
  await emptyText();
  await tabTo("button Table", { back: true });
  await press(" ");
  await focusIs("button 1 row, 1 column");
  await press(ArrowLeft);
  await focusIs("button 1 row, 1 column");
  for (const key of [ArrowRight, ArrowRight, Keys.ArrowDown, ArrowLeft, ArrowRight]) await press(key);
  await focusIs("button 2 rows, 3 columns");
  await painted();
  await app.screenshot(join(shots, "keyboard-slide-table-size.png"));
  await press(Keys.Enter);
  await textIs("| Head | Head | Head |\n| --- | --- | --- |\n| Data | Data | Data |\n| Data | Data | Data |", "a 2 by 3 table");
  await waitFor(() => app.exec(() => document.querySelectorAll(".slide-editor-preview tbody tr").length === 2), { message: "the table previewed" });
});

/** The look of every element of a rendered slide under `root`, the root's own text look first. */
function looks(root) {
  return app.exec((selector) => {
    const box = document.querySelector(selector);
    const text = ["font-family", "font-size", "font-weight", "font-style", "line-height", "color", "text-align", "overflow-wrap", "word-break"];
    const own = ["text-decoration-line", "list-style-type", "display", "background-color"];
    const sides = ["margin", "padding", "border"].flatMap((p) =>
      ["top", "right", "bottom", "left"].map((side) => (p === "border" ? `border-${side}-width` : `${p}-${side}`)),
    );
    const of = (el, names) => Object.fromEntries(names.map((n) => [n, getComputedStyle(el).getPropertyValue(n)]));
    const seen = {};
    const result = { root: of(box, text) };
    for (const el of box.querySelectorAll("*")) {
      const tag = el.tagName.toLowerCase();
      seen[tag] = (seen[tag] ?? 0) + 1;
      result[`${tag} ${seen[tag]}`] = of(el, [...text, ...own, ...sides]);
    }
    return result;
  }, root);
}

test("the slide editor's preview draws every element as the board's slide does", async () => {
  await show({ view: "game", selected: { game: TYPOGRAPHY }, subView: "displayConfig", subSelected: 0 }, "Slide Display Configuration");
  await waitFor(() => app.exec(() => !!document.querySelector(".slide-editor-preview pre")), { message: "the preview" });
  const preview = await looks(".slide-editor-preview");
  await app.screenshot(join(shots, "slide-editor-preview.png"));
  await app.exec(() => (document.querySelector(".slide-editor .html-wrap").scrollTop = 1e6));
  await painted();
  await app.screenshot(join(shots, "slide-editor-preview-end.png"));

  const handle = await openDisplay(app, TYPOGRAPHY, 0);
  let board;
  try {
    await waitForDisplay(app, "[data-slide-container]");
    board = await looks("[data-slide-container]");
    await app.screenshot(join(shots, "slide-on-the-board.png"));
  } finally {
    await app.switchTo(handle);
    await app.closeWindow();
    await app.switchTo(main);
  }
  assert.deepEqual(Object.keys(preview), Object.keys(board), "the same elements");
  for (const element of Object.keys(board)) assert.deepEqual(preview[element], board[element], element);
});
