// The game design tabs as an operator uses them in the real app: each tab opened from the game
// view, edited with real clicks and keys, saved, and the database file, the cards and the
// display windows read back.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor, sleep, Keys } from "./harness.mjs";
import { insertPlayers, insertScores, openDisplay, waitForDisplay } from "./scoreboard.mjs";

const shots = process.env.PLEXADROME_SHOTS ?? "/tmp/plexadrome-shots";
mkdirSync(shots, { recursive: true });

let app;
let main;
before(async () => {
  app = await startApp();
  main = await app.currentWindow();
});
after(async () => {
  await app?.stop();
});

const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFklEQVR4nGP8z8DwnwEIGBn+MzAwMAAALgYD/6n0ms8AAAAASUVORK5CYII=", "base64");

function db() {
  const d = new Database(join(app.dataDir, "plexad.db"));
  d.pragma("busy_timeout = 5000");
  return d;
}
function gameRow(name) {
  const d = db();
  try {
    const r = d.prepare("select * from games where name = ?").get(name);
    return r && { ...r, data: JSON.parse(r.data) };
  } finally {
    d.close();
  }
}
const dataOf = (name) => gameRow(name).data;

/** A game made as the new-game form makes one, or written straight into the file. */
async function makeGame(name, data) {
  if (data === undefined) {
    await app.execAsync(async (n) => {
      const d = await window.__dataLayer();
      await d.useGameStore.getState().createGame({ name: n, description: "", roster: null, data: d.copyOf(d.defaultGameData) });
    }, name);
  } else {
    const d = db();
    d.prepare("insert into games (snowflake, name, description, data, roster) values (?, ?, '', ?, null)").run(
      String(300000000000000000n + BigInt(Math.floor(Math.random() * 1e9))),
      name,
      JSON.stringify(data),
    );
    d.close();
  }
  return gameRow(name);
}

/** Opens the game's view as a card press does, on its Launch tab. */
async function openGame(name) {
  await app.switchTo(main);
  await app.execAsync(async (n) => {
    const d = await window.__dataLayer();
    d.clearGamesCache();
    await d.useGameStore.getState().fetchGames();
    const game = d.useGameStore.getState().games.find((g) => g.name === n);
    const x = d.useExperienceStore.getState();
    x.setExpModal("none");
    x.setExpSelected({ game });
    x.setExpView("game");
  }, name);
  await app.find("[data-tab=main]");
}

async function heading(text) {
  await waitFor(async () => (await app.exec(() => document.querySelector("[data-design-heading]")?.textContent ?? "")).includes(text), {
    message: `heading ${text}`,
  });
}

async function openTab(tab, headingText) {
  await app.click(`[data-tab=${tab}]`);
  await heading(headingText);
}

const subView = () => app.exec(async () => (await window.__dataLayer()).useExperienceStore.getState().experience.subView);

/** Presses Edit and waits for the Launch tab. */
async function save() {
  await app.click(await app.findByText("Edit", { tag: "button" }));
  await waitFor(async () => (await subView()) === "main", { message: "back on the Launch tab" });
}

/** Picks `option` in the select that shows `current`. */
async function choose(current, option) {
  const index = await waitFor(
    async () => {
      const i = await app.exec((c) => [...document.querySelectorAll("[role=combobox]")].findIndex((e) => e.textContent === c), current);
      return i >= 0 ? i + 1 : null;
    },
    { message: `select showing ${current}` },
  );
  const trigger = (await app.findAll("[role=combobox]"))[index - 1];
  await app.click(trigger);
  await app.click(await app.findByText(option, { tag: "*[@role='option']" }));
  await waitFor(() => app.exec(() => !document.querySelector("[role=listbox]")), { message: "list closed" });
}

/** Clicks an element of a tab's scroll area, brought into its sight first. */
async function press(selector) {
  await app.find(selector);
  await app.exec((s) => document.querySelector(s).scrollIntoView({ block: "center" }), selector);
  await app.click(selector);
}

/** Unfolds the colour sections (they fold open over 300 ms). */
async function overrideColors() {
  await press("[role=switch]");
  await sleep(450);
}

const value = (selector) => app.exec((s) => document.querySelector(s)?.value ?? null, selector);

async function shot(name) {
  await sleep(500);
  await app.screenshot(join(shots, name));
}

test("styles: the theme choice, no theme, a preset colour and a typed hex value", async () => {
  await makeGame("Neon Nights");
  await openGame("Neon Nights");
  await openTab("styles", "Neon Nights Layout & Styles");
  assert.equal(await app.exec(() => document.querySelector("[role=combobox]").textContent), "Choose Theme");

  await choose("Choose Theme", "CyTerminal");
  await overrideColors();
  assert.equal(await value('input[name="data.colors.background"]'), "#0f111a");
  await shot("design-styles-1024x800.png");
  await save();
  assert.equal(dataOf("Neon Nights").theme, "cyTerminal");
  assert.deepEqual(dataOf("Neon Nights").colors, {});
  await waitFor(() => app.exec(() => document.querySelectorAll("link[data-plexadrome-theme]").length === 1), { message: "one theme link" });

  await openTab("styles", "Neon Nights Layout & Styles");
  await choose("CyTerminal", "None (Default)");
  await save();
  assert.equal(dataOf("Neon Nights").theme, "");
  await waitFor(() => app.exec(() => document.querySelectorAll("link[data-plexadrome-theme]").length === 0), { message: "no theme link" });

  // A preset on Score Color, and a hex value typed into the picker of Text Color.
  await openTab("styles", "Neon Nights Layout & Styles");
  await press('button[aria-label="Pick Score Color"]');
  await app.click(await app.find('button[aria-label="#ffa500"]'));
  assert.equal(await value('input[name="data.colors.fontScore"]'), "#ffa500");
  await app.keys(Keys.Escape);
  await overrideColors();
  await press('button[aria-label="Pick Text Color"]');
  const hex = await app.find('input[aria-label="Hex"]');
  await app.clear(hex);
  await app.type(hex, "#12ab34");
  assert.equal(await value('input[aria-label="Hex"]'), "#12ab34");
  assert.equal(await value('input[name="data.colors.text"]'), "#12ab34");
  await shot("design-color-picker-1024x800.png");
  await app.keys(Keys.Escape);
  await save();
  assert.deepEqual(dataOf("Neon Nights").colors, { fontScore: "#ffa500", text: "#12ab34" });

  // The display window of the game takes the colour in its value cells.
  const d = db();
  insertPlayers(d, [{ snowflake: "p-neon", name: "Ada" }]);
  insertScores(d, gameRow("Neon Nights").snowflake, [["p-neon", dataOf("Neon Nights").mechanics.units[0].id, 1234]]);
  d.close();
  await openDisplay(app, gameRow("Neon Nights").snowflake, 0);
  await waitForDisplay(app, "[data-row=player]");
  assert.equal(await app.exec(() => getComputedStyle(document.querySelector("[data-row=player] > div:last-child")).color), "rgb(255, 165, 0)");
  await app.closeWindow();
  await app.switchTo(main);
});

test("media: defaults, a stored 0, a logo position, uploads, a failed file save and a removal left unsaved", async () => {
  await makeGame("Media Mania", {
    theme: "",
    mechanics: { units: [{ id: 5, name: "points", type: "score" }] },
    displays: [{ title: "Top", rows: 5, category: "table", filteredUnits: [] }],
  });
  await openGame("Media Mania");
  await openTab("media", "Media Mania Media");
  for (const label of [
    "Background Image Opacity (100%)",
    "Logo Image Opacity (100%)",
    "Logo Image Horizontal Offset (0%)",
    "Logo Image Vertical Offset (0%)",
    "Logo Image Scale (25%)",
  ]) {
    await app.findByText(label, { tag: "label" });
  }
  assert.equal(await value('select[name="data.media.logoImagePosition"]'), "center");
  await save();
  assert.deepEqual(dataOf("Media Mania").media, {});

  // A slider at 0 (the range takes its keys: Home goes to the minimum), Bottom Right, two uploads.
  await openTab("media", "Media Mania Media");
  await app.click('input[name="data.media.backgroundImageOpacity"]');
  await app.keys("\uE011");
  await app.findByText("Background Image Opacity (0%)", { tag: "label" });
  await app.exec(() => {
    const s = document.querySelector('select[name="data.media.logoImagePosition"]');
    s.value = "bottom right";
    s.dispatchEvent(new Event("change", { bubbles: true }));
  });
  const picture = join(app.dataHome, "logo.png");
  writeFileSync(picture, PNG);
  await app.type('input[name="data.media.logoImage"]', picture);
  await app.find('img[alt="Logo preview"]');
  await shot("design-media-1024x800.png");
  await save();
  let media = dataOf("Media Mania").media;
  assert.equal(media.backgroundImageOpacity, 0);
  assert.equal(media.logoImagePosition, "bottom right");
  const snowflake = gameRow("Media Mania").snowflake;
  assert.match(media.logoImage, new RegExp(`^bg_${snowflake}_\\d+\\.png$`));
  assert.ok(existsSync(join(app.dataDir, "images", media.logoImage)));
  await openTab("media", "Media Mania Media");
  await app.findByText("Background Image Opacity (0%)", { tag: "label" });

  // The display window puts the logo at the bottom right.
  await openDisplay(app, snowflake, 0);
  await waitForDisplay(app);
  await waitFor(() => app.exec(() => document.querySelector("[data-layer=logo]")?.style.backgroundPosition === "100% 100%"), { message: "logo bottom right" });
  await app.closeWindow();
  await openGame("Media Mania");

  // Removing the logo and leaving the tab unsaved keeps its file and the stored name.
  await openTab("media", "Media Mania Media");
  await app.click('button[data-name="logoImage"]');
  await app.findByText("Click to upload logo image", { tag: "p" });
  await app.click("[data-tab=layout]");
  await heading("Media Mania Layout & Styles");
  assert.equal(dataOf("Media Mania").media.logoImage, media.logoImage);
  assert.ok(existsSync(join(app.dataDir, "images", media.logoImage)));

  // Saving the file fails (its folder is a file): the picture is kept inline instead.
  const images = join(app.dataDir, "images");
  const kept = readdirSync(images);
  rmSync(images, { recursive: true });
  writeFileSync(images, "not a folder");
  try {
    await openTab("media", "Media Mania Media");
    await app.type('input[name="data.media.backgroundImage"]', picture);
    await app.find('img[alt="Background preview"]');
    await save();
    media = dataOf("Media Mania").media;
    assert.match(media.backgroundImage, /^data:image\/png;base64,/);
  } finally {
    rmSync(images);
    mkdirSync(images);
    assert.ok(kept.length > 0);
  }
});

test("layout: a padding stored as typed reaches the display window; one with a unit is refused", async () => {
  await makeGame("Layout Lab", {
    theme: "",
    mechanics: { units: [{ id: 5, name: "points", type: "score" }] },
    displays: [{ title: "Top", rows: 5, category: "table", filteredUnits: [] }],
  });
  await openGame("Layout Lab");
  await openTab("layout", "Layout Lab Layout & Styles");
  await app.type('input[name="data.placement.paddingFrame.top"]', "5");
  await shot("design-layout-1024x800.png");
  await save();
  assert.deepEqual(dataOf("Layout Lab").placement, { paddingFrame: { top: "5" } });
  await openDisplay(app, gameRow("Layout Lab").snowflake, 0);
  await waitForDisplay(app);
  assert.equal(await app.exec(() => getComputedStyle(document.querySelector("[data-table-container]")).paddingTop), "40px");
  await app.closeWindow();
  await openGame("Layout Lab");

  await openTab("layout", "Layout Lab Layout & Styles");
  await app.type('input[name="data.placement.paddingFrame.left"]', "10px");
  await app.click(await app.findByText("Edit", { tag: "button" }));
  await app.findByText("Must be a plain number, such as 5", { tag: "p" });
  assert.equal(await subView(), "layout");
  assert.deepEqual(dataOf("Layout Lab").placement, { paddingFrame: { top: "5" } });
});

test("mechanics: a lower-cased name, a unit with scores locked, and its scores cleared after the exact name", async () => {
  // Unit ids as the form makes them: snowflakes, far above 2^53.
  const big = 360000000000000000;
  await makeGame("Unit Works", {
    theme: "",
    mechanics: {
      units: [
        { id: big, name: "points", type: "score" },
        { id: big + 4096, name: "laps", type: "score" },
      ],
    },
    displays: [{ title: "Top", rows: 5, category: "table", filteredUnits: [] }],
  });
  const game = gameRow("Unit Works").snowflake;
  const d = db();
  insertPlayers(d, [{ snowflake: "p-units", name: "Bo" }]);
  insertScores(d, game, [
    ["p-units", BigInt(big), 1],
    ["p-units", BigInt(big), 2],
    ["p-units", BigInt(big), 3],
  ]);
  d.close();
  await openGame("Unit Works");
  await openTab("mechanics", "Unit Works Mechanics");
  const clear = await app.find('button[title="Clear all 3 score(s) for this unit"]');
  await app.find('[aria-label="Type locked while the unit has scores"]');
  await shot("design-mechanics-1024x800.png");

  await app.click(clear);
  await app.findByText("Confirm Score Deletion", { tag: "h2" });
  const confirm = await app.find('input[name="confirmation"]');
  const button = await app.findByText("Delete 3 Scores", { tag: "button" });
  for (const typed of ["Points", "point"]) {
    await app.clear(confirm);
    await app.type(confirm, typed);
    assert.equal(await app.property(button, "disabled"), true);
  }
  await app.clear(confirm);
  await app.type(confirm, "points");
  assert.equal(await app.property(button, "disabled"), false);
  await shot("design-clear-scores-1024x800.png");
  await app.click(button);
  await waitFor(() => app.exec(() => !document.querySelector("[role=dialog]")), { message: "dialog closed" });
  const left = db();
  assert.equal(left.prepare("select count(*) as n from scores where game = ?").get(game).n, 0);
  left.close();
  await waitFor(() => app.exec(() => document.querySelectorAll('button[title="Remove unit"]').length === 2), { message: "units unlocked" });

  // A typed name is lower-cased; the second unit removed.
  const name = (await app.findAll("[data-testid=unit-row] input"))[1];
  await app.clear(name);
  await app.type(name, "Coins");
  assert.equal(await app.property(name, "value"), "coins");
  await save();
  assert.deepEqual(
    dataOf("Unit Works").mechanics.units.map((u) => u.name),
    ["points", "coins"],
  );
});

test("display configuration: a card's Edit, rows, units, direction, unknown keys and the slide editor", async () => {
  const units = [
    { id: 11, name: "points", type: "score" },
    { id: 12, name: "coins", type: "score" },
  ];
  await makeGame("Config Cup", {
    theme: "",
    mechanics: { units },
    displays: [
      { title: "One", rows: 5, category: "table", filteredUnits: [] },
      { title: "Hello", rows: 5, category: "slide", markdown: "Welcome" },
      { title: "Third", rows: 5, category: "table", filteredUnits: [], backgroundImage: "kept.png", future: { x: 1 } },
    ],
  });
  await openGame("Config Cup");
  const card = async (index) => {
    await waitFor(
      async () => {
        await app.click(`[data-display-index="${index}"] button[aria-label="Display menu"]`);
        return app.exec(() => !!document.querySelector("[role=menuitem]"));
      },
      { message: "card menu" },
    );
    await app.click(await app.findByText("Edit", { tag: "*[@role='menuitem']" }));
  };
  await card(2);
  await heading("Config Cup » Display 3(Third)");
  await app.clear('input[name="data.displays[2].rows"]');
  await app.type('input[name="data.displays[2].rows"]', "7");
  await choose("Add Unit", "coins");
  await choose("Add Unit", "points");
  await choose("Highest", "Lowest");
  await shot("design-display-table-1024x800.png");
  await save();
  const third = dataOf("Config Cup").displays[2];
  assert.deepEqual(third, {
    title: "Third",
    rows: 7,
    category: "table",
    filteredUnits: ["12", "11"],
    direction: "ascending",
    backgroundImage: "kept.png",
    future: { x: 1 },
  });

  await card(1);
  await heading("Config Cup » Display 2(Hello)");
  const area = await app.find(".slide-editor textarea");
  await app.clear(area);
  await app.type(area, "# Hi <script>x</script>");
  await waitFor(() => app.exec(() => document.querySelector(".slide-editor-preview h1")?.textContent === "Hi <script>x</script>"), { message: "preview" });
  assert.equal(await app.exec(() => document.querySelectorAll(".slide-editor-preview script").length), 0);
  await shot("design-display-slide-1024x800.png");
  await save();
  assert.equal(dataOf("Config Cup").displays[1].markdown, "# Hi <script>x</script>");
});

test("every tab and the colour picker at 1920x1080", async () => {
  await app.switchTo(main);
  await app.post("/window/rect", { width: 1920, height: 1080 });
  await waitFor(() => app.exec(() => innerWidth === 1920), { message: "wide window" });
  try {
    await openGame("Config Cup");
    for (const [tab, title] of [
      ["styles", "Layout & Styles"],
      ["media", "Media"],
      ["layout", "Layout & Styles"],
      ["mechanics", "Mechanics"],
    ]) {
      await openTab(tab, `Config Cup ${title}`);
      await shot(`design-${tab}-1920x1080.png`);
    }
    await openTab("styles", "Config Cup Layout & Styles");
    await overrideColors();
    await press('button[aria-label="Pick Background Color"]');
    await app.find('input[aria-label="Hex"]');
    await shot("design-color-picker-1920x1080.png");
    await app.keys(Keys.Escape);
    await app.click("[data-tab=main]");
    await waitFor(async () => (await subView()) === "main", { message: "launch" });
  } finally {
    await app.post("/window/rect", { width: 1024, height: 800 });
  }
});
