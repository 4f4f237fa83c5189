// Game records of the wrong shape, written into the file as another program would, opened in the
// real app's game view: every tab draws what it can read, the broken part says what is wrong
// where it is edited, and a save there writes a sound value over it. Also the design fields an
// operator met at an event: a stored row count of 1e308, and the colour picker's channel fields.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startApp, waitFor, sleep, Keys } from "./harness.mjs";
import { openDatabase } from "./scoreboard.mjs";

const shots = process.env.PLEXADROME_SHOTS ?? "/tmp/plexadrome-shots";
mkdirSync(shots, { recursive: true });

let app;
let file;
before(async () => {
  app = await startApp();
  file = await openDatabase(app);
});
after(async () => {
  file?.close();
  await app?.stop();
});

const unit = { id: 41, name: "points", type: "score" };
const table = { title: "Top", rows: 5, category: "table" };
const deep = (levels) => "[".repeat(levels) + "1" + "]".repeat(levels);
let next = 8100;

/** Writes the data text as it stands into a new game; answers the game's snowflake. */
function storeGame(name, dataText) {
  const snowflake = String(next++);
  file.prepare("insert into games (snowflake, name, description, data, roster) values (?, ?, '', ?, null)").run(snowflake, name, dataText);
  return snowflake;
}
const storedData = (snowflake) => JSON.parse(file.prepare("select data from games where snowflake = ?").pluck().get(snowflake));

async function openGame(name) {
  await app.execAsync(async (n) => {
    const d = await window.__dataLayer();
    d.clearGamesCache();
    await d.useGameStore.getState().fetchGames();
    const x = d.useExperienceStore.getState();
    x.setExpModal("none");
    x.setExpSelected({ game: d.useGameStore.getState().games.find((g) => g.name === n) });
    x.setExpView("game");
  }, name);
  await app.find("[data-tab=main]");
}
const subView = () => app.exec(async () => (await window.__dataLayer()).useExperienceStore.getState().experience.subView);
const bodyText = () => app.exec(() => document.body.innerText);

/** Opens a tab as its tile does, or the display configuration as a card's Edit does. */
async function openTab(tab) {
  if (tab === "displayConfig") {
    await app.execAsync(async () => {
      const d = await window.__dataLayer();
      d.useExperienceStore.getState().setExpSubSelected(0);
      d.useExperienceStore.getState().setExpSubView("displayConfig");
    });
  } else {
    await app.click(`[data-tab=${tab}]`);
  }
  await waitFor(async () => (await subView()) === tab, { message: `tab ${tab}` });
  if (tab !== "main") await app.find("[data-design-heading]");
}

async function save() {
  await app.exec(() => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Edit")?.scrollIntoView({ block: "center" }));
  await app.click(await app.findByText("Edit", { tag: "button" }));
  await waitFor(async () => (await subView()) === "main", { message: "back on the Launch tab" });
}

async function shot(name) {
  await sleep(400);
  await app.screenshot(join(shots, name));
}

const records = [
  {
    name: "Units As Text",
    data: JSON.stringify({ mechanics: { units: "points" }, displays: [table] }),
    tab: "mechanics",
    says: "The stored units are text, not a list. Edit saves the units shown here in their place.",
    launch: "The stored units are text, not a list.",
    saved: (d) => assert.deepEqual(d.mechanics, { units: [] }),
  },
  {
    name: "Units Broken Inside",
    data: JSON.stringify({ mechanics: { units: [null, 5, { id: "12", name: 7, type: null }, unit] }, displays: [table] }),
    tab: "mechanics",
    says: "2 of the stored units are not units (empty (null) and a number).",
    launch: "2 of the stored units are not units",
    saved: (d) => assert.deepEqual(d.mechanics.units, [{ id: 12, name: "7", type: "score" }, unit]),
  },
  {
    name: "Displays As Text",
    data: JSON.stringify({ mechanics: { units: [unit] }, displays: "High Scores" }),
    tab: "displayConfig",
    says: "The stored displays are text, not a list.",
    launch: "The stored displays are text, not a list. New Table or New Slide saves a sound list in their place",
    type: [
      ['input[name="data.displays[0].title"]', "Top"],
      ['input[name="data.displays[0].rows"]', "5"],
    ],
    saved: (d) => assert.deepEqual(d.displays, [{ title: "Top", rows: 5 }]),
  },
  {
    name: "Colours As Text",
    data: JSON.stringify({ theme: 5, colors: "red", fonts: [1], displays: [table] }),
    tab: "styles",
    says: "The stored colours are text, not a set of settings.",
    saved: (d) => assert.deepEqual([d.theme, d.colors, d.fonts], ["", {}, {}]),
  },
  {
    name: "Deep Nesting",
    data: `{"mechanics":{"units":[${JSON.stringify(unit)}]},"displays":[{"title":"Top","rows":5,"category":"table","deep":${deep(100000)}}]}`,
    tab: "layout",
    says: 'The stored value "deep" of display 1 is nested more than 1,000 levels deep. Edit saves the design without it.',
    saved: (d) => assert.deepEqual(d.displays, [table]),
  },
];

test("records of the wrong shape: every tab draws, the part's tab says what is wrong, and its Edit writes a sound value", async () => {
  for (const record of records) {
    const snowflake = storeGame(record.name, record.data);
    await openGame(record.name);
    for (const tab of ["main", "styles", "media", "layout", "mechanics", "displayConfig"]) {
      await openTab(tab);
      const text = await bodyText();
      assert.ok(!text.includes("Something went wrong"), `${record.name}, ${tab}: ${text.slice(0, 300)}`);
      if (tab === "main" && record.launch) assert.ok(text.includes(record.launch), `${record.name}: the launch tab says ${record.launch}`);
    }
    await openTab(record.tab);
    await waitFor(async () => (await bodyText()).includes(record.says), { message: `${record.name}: ${record.says}` });
    if (record.name === "Units Broken Inside") await shot("hostile-mechanics-1024x800.png");
    for (const [selector, text] of record.type ?? []) await app.type(selector, text);
    await save();
    record.saved(storedData(snowflake));
    // Opened again, the mended record has nothing more to say.
    await openTab(record.tab);
    assert.equal(await app.exec(() => document.querySelector("[data-stored-problems]")), null, `${record.name} mended`);
    await app.click("[data-tab=main]");
  }
  // The launch tab of a record that cannot show its displays or units, for the eye.
  storeGame("Broken Launch", JSON.stringify({ mechanics: { units: [null, unit] }, displays: "High Scores" }));
  await openGame("Broken Launch");
  await app.findByText("The stored displays are text, not a list.", { tag: "li" });
  await shot("hostile-launch-1024x800.png");
});

test("a stored row count of 1e308 shows with its message in the display configuration, and a typed count saves over it", async () => {
  const snowflake = storeGame("Rows Gone Wild", JSON.stringify({ mechanics: { units: [unit] }, displays: [{ title: "Top", rows: 1e308, category: "table" }] }));
  await openGame("Rows Gone Wild");
  for (const tab of ["main", "styles", "mechanics"]) {
    await openTab(tab);
    assert.ok(!(await bodyText()).includes("Something went wrong"), tab);
  }
  await openTab("displayConfig");
  const rows = 'input[name="data.displays[0].rows"]';
  assert.equal(await app.property(rows, "value"), "1e+308");
  await app.findByText("Must be at most 100", { tag: "p" });
  await shot("hostile-rows-1024x800.png");
  await app.click(rows);
  await app.keys("\uE010", ...Array(6).fill(Keys.Backspace), "12");
  assert.equal(await app.property(rows, "value"), "12");
  assert.equal(await app.exec(() => [...document.querySelectorAll("p")].some((p) => p.textContent === "Must be at most 100")), false);
  await save();
  assert.deepEqual(storedData(snowflake).displays, [{ title: "Top", rows: 12, category: "table" }]);

  // Typed beyond what a screen can show, it is refused under the field.
  await openTab("displayConfig");
  await app.clear(rows);
  await app.type(rows, "5000000");
  await app.click(await app.findByText("Edit", { tag: "button" }));
  await app.findByText("Must be at most 100", { tag: "p" });
  assert.equal(await subView(), "displayConfig");
  assert.equal(storedData(snowflake).displays[0].rows, 12);
});

test("the picker's channel fields can be emptied and typed again with real keys", async () => {
  const snowflake = storeGame("Picker Party", JSON.stringify({ colors: { fontScore: "#ffab00" }, displays: [table] }));
  await openGame("Picker Party");
  await openTab("styles");
  await app.exec(() => document.querySelector('button[aria-label="Pick Score Color"]').scrollIntoView({ block: "center" }));
  await app.click('button[aria-label="Pick Score Color"]');
  const g = await app.find('input[aria-label="G"]');
  assert.equal(await app.property(g, "value"), "171");
  await app.click(g);
  await app.keys("\uE010", Keys.Backspace, Keys.Backspace, Keys.Backspace);
  assert.equal(await app.property(g, "value"), "");
  await app.keys("0");
  assert.equal(await app.property(g, "value"), "0");
  assert.equal(await app.property('input[name="data.colors.fontScore"]', "value"), "#ff0000");

  const a = await app.find('input[aria-label="A"]');
  await app.click(a);
  await app.keys("\uE010", Keys.Backspace);
  assert.equal(await app.property(a, "value"), "");
  await app.keys("0.5");
  assert.equal(await app.property(a, "value"), "0.5");
  await app.keys(Keys.Tab);
  assert.equal(await app.property(a, "value"), "0.5");
  await shot("design-picker-channels-1024x800.png");
  await app.keys(Keys.Escape);
  await save();
  assert.equal(storedData(snowflake).colors.fontScore, "#ff0000");
});

test("a game of 2,000 displays draws only the cards near the view, and the strip still scrolls to the last", async () => {
  const displays = Array.from({ length: 2000 }, (_, i) => ({ title: `Slide ${i + 1}`, category: "slide", markdown: `# Slide ${i + 1}` }));
  storeGame("Many Displays", JSON.stringify({ mechanics: { units: [unit] }, displays }));
  await openGame("Many Displays");
  const frames = () => app.exec(() => [...document.querySelectorAll("[data-display-frame]")].map((f) => Number(f.dataset.displayIndex)));
  await waitFor(async () => (await frames()).includes(0), { message: "the first card" });
  assert.ok((await frames()).length <= 8, `cards drawn: ${await frames()}`);
  await app.exec(() => {
    const viewport = document.querySelector("[data-launch-strip]").closest("[data-radix-scroll-area-viewport]");
    viewport.scrollLeft = viewport.scrollWidth;
  });
  await waitFor(async () => (await frames()).includes(1999), { message: "the last card after scrolling" });
  assert.ok((await frames()).length <= 8, `cards drawn: ${await frames()}`);
  await shot("hostile-many-displays-1024x800.png");
});
