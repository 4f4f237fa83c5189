// Score entry as an operator runs it at an event, from a fresh database: records made in their
// dialogs with Enter, scores entered by keyboard alone and with the reader typed through the X
// server, every refusal in the operator's words, and the launch strip's card menus and "+".
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, waitFor, sleep, Keys } from "./harness.mjs";
import { scanThroughX } from "./reader.mjs";
import { UNITS, openDatabase } from "./scoreboard.mjs";

const shots = process.env.PLEXADROME_SHOTS ?? "/tmp/plexadrome-shots";
const [POINTS, FLAGS, TIME] = UNITS.map((u) => u.id);
const BADGES = { "Ada Lovelace": "0a0b0c0d", "Grace Hopper": "0xbeef42" };

let app;

function query(sql, ...args) {
  const db = new Database(join(app.dataDir, "plexad.db"), { readonly: true, fileMustExist: true });
  try {
    return db.prepare(sql).all(...args);
  } finally {
    db.close();
  }
}
const scores = () => query("select p.name, s.unit_id, s.datum from scores s join players p on p.snowflake = s.player order by s.id");
const byUnit = (rows) => [...rows].sort((a, b) => a.unit_id - b.unit_id);

before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

async function press(text, tag = "button") {
  await app.click(await app.findByText(text, { tag }));
}
const focused = () => app.exec(() => document.activeElement?.getAttribute("name") ?? document.activeElement?.tagName);
async function focusIs(name) {
  await waitFor(async () => (await focused()) === name, { message: `the focus in ${name}` });
}

async function openGame(name) {
  await app.click('button[aria-label="Games"]');
  await press(name, "*[@role='button']");
  await waitFor(async () => (await app.exec(() => document.querySelector("h1")?.textContent)) === name, { message: `game ${name}` });
  await app.find("[data-score-entry]");
}

const form = "[data-score-entry]";
const notice = () => app.exec((f) => document.querySelector(`${f} [role=status]`)?.textContent ?? "", form);
const alertText = () => app.exec((f) => document.querySelector(`${f} [role=alert]`)?.textContent ?? "", form);
const armed = async () => (await app.findAll(`${form} input[name="playerSearch"][data-armed]`)).length === 1;

test("Create Game and Create Player are sent by Enter in their last field, not in an earlier one", async () => {
  await press("Create New Game");
  await app.find('[role="dialog"] input[name="name"]');
  await app.type('[role="dialog"] input[name="name"]', "Kart Night" + Keys.Enter);
  // Had Enter in the name sent the form, the game would be stored without this description.
  await app.keys(Keys.Tab, "Tuesday league", Keys.Enter);
  await waitFor(async () => (await app.findAll('[role="dialog"]')).length === 0, { message: "the dialog closed" });
  assert.deepEqual(query("select name, description from games"), [{ name: "Kart Night", description: "Tuesday league" }]);

  for (const name of ["Ada Lovelace", "Grace Hopper", "Hedy Lamarr"]) {
    await app.click('button[aria-label="Players"]');
    await press("Create New Player");
    await app.type(await app.find('[role="dialog"] input[name="name"]'), name + Keys.Enter);
    await waitFor(async () => (await app.findAll('[role="dialog"]')).length === 0, { message: `${name} created` });
  }
  assert.deepEqual(
    query("select name from players order by id").map((p) => p.name),
    ["Ada Lovelace", "Grace Hopper", "Hedy Lamarr"],
  );

  // The evening's design: three units, two tables, and the badges the reader will scan.
  const db = await openDatabase(app);
  const [game] = db.prepare("select snowflake, data from games").all();
  const table = (title, extra) => ({ title, rows: 5, category: "table", direction: "descending", sortUnit: POINTS, filteredUnits: [], ...extra });
  const data = {
    ...JSON.parse(game.data),
    mechanics: { units: UNITS },
    displays: [table("Top Scores"), table("Fastest", { direction: "ascending", sortUnit: TIME })],
  };
  db.prepare("update games set data = ?").run(JSON.stringify(data));
  for (const [name, badge] of Object.entries(BADGES)) {
    db.prepare("update players set data = json_set(data, '$.alternateIds', json(?)) where name = ?").run(JSON.stringify({ badge }), name);
  }
  db.close();
  await app.navigate(await app.url());
  await app.waitForPage();
});

test("two scores in a row by keyboard alone: pick, type, Enter, and the focus is back in the search", async () => {
  await openGame("Kart Night");
  await app.click(`${form} input[name="playerSearch"]`);
  await app.keys("Ada", Keys.Tab, Keys.Tab, Keys.Tab, Keys.Enter);
  await app.find(`${form} [data-selected-player]`);
  await focusIs(`unit_${POINTS}`);
  await app.keys("120", Keys.Enter);
  await waitFor(async () => (await notice()) === "Saved 120 points for Ada Lovelace", { message: "the first notice" });
  await focusIs("playerSearch");
  assert.equal(await app.exec(() => document.activeElement.closest("[data-score-entry]") !== null), true);

  await app.keys("Grace", Keys.Tab, Keys.Tab, Keys.Tab, Keys.Enter);
  await focusIs(`unit_${POINTS}`);
  await app.keys("150", Keys.Tab, " ", Keys.Tab, "1:30", Keys.Enter);
  await waitFor(async () => (await notice()) === "Saved 150 points, flags yes, and time 1:30 for Grace Hopper", { message: "the second notice" });
  await focusIs("playerSearch");
  assert.deepEqual(scores().slice(0, 1), [{ name: "Ada Lovelace", unit_id: POINTS, datum: 120 }]);
  assert.deepEqual(byUnit(scores().slice(1)), [
    { name: "Grace Hopper", unit_id: POINTS, datum: 150 },
    { name: "Grace Hopper", unit_id: FLAGS, datum: 1 },
    { name: "Grace Hopper", unit_id: TIME, datum: 90 },
  ]);
  assert.equal(await armed(), false, "the reader was not used, so it stays off");
  await sleep(300);
  await app.screenshot(join(shots, "score-entry-saved-notice.png"));
});

test("two scores in a row by the reader: after a save the reader is armed again in the search", async () => {
  const before = scores().length;
  await app.click(`${form} button[aria-label="Arm reader"]`);
  for (const [name, code] of Object.entries(BADGES)) {
    await waitFor(armed, { message: "the reader armed" });
    await focusIs("playerSearch");
    await scanThroughX(app, {
      code,
      disarmed: async () => !(await armed()),
      rearm: async () => {
        if (!(await armed())) await app.click(`${form} button[aria-label="Arm reader"]`);
      },
    });
    assert.equal(await app.property(`${form} input[name="playerSearch"]`, "value"), code);
    await app.keys(Keys.Tab, Keys.Tab, Keys.Tab, Keys.Enter);
    await app.find(`${form} [data-selected-player]`);
    assert.match(await app.exec(() => document.querySelector("[data-selected-player]").textContent), new RegExp(name));
    await focusIs(`unit_${POINTS}`);
    await app.keys("77", Keys.Enter);
    await waitFor(async () => (await notice()) === `Saved 77 points for ${name}`, { message: `the notice for ${name}` });
  }
  await waitFor(armed, { message: "armed for the next scan" });
  await focusIs("playerSearch");
  assert.deepEqual(scores().slice(before), [
    { name: "Ada Lovelace", unit_id: POINTS, datum: 77 },
    { name: "Grace Hopper", unit_id: POINTS, datum: 77 },
  ]);
  await app.click(`${form} button[aria-label="Arm reader"]`);
});

/**
 * Types into a value field afresh: focusing a field empties it (focused from the page, since the
 * message line that comes and goes below scrolls the form under a pointer).
 */
async function typeInto(unit, ...keys) {
  await app.exec((name) => {
    document.activeElement.blur();
    document.querySelector(`[data-score-entry] input[name="${name}"]`).focus();
  }, `unit_${unit}`);
  await app.keys(...keys);
}

test("each refused value gets its message in words, naming the unit, and nothing reaches the file", async () => {
  await app.click(`${form} input[name="playerSearch"]`);
  await app.keys("Hedy", Keys.Tab, Keys.Tab, Keys.Tab, Keys.Enter);
  await focusIs(`unit_${POINTS}`);
  const before = query("select * from scores order by id");
  const whole = "Please enter Points as a whole number";
  const range = "Please enter Points as a whole number from -9007199254740991 to 9007199254740991";
  const negative = "Time cannot be negative";
  // Consecutive messages differ, so that a stale one is never taken for the answer.
  for (const [unit, text, message] of [
    [POINTS, "0x10", whole],
    [TIME, "-1:30", negative],
    [POINTS, "9007199254740993", range],
    [TIME, "abc", "Please enter Time as hh:mm:ss, mm:ss or seconds"],
    [POINTS, "12abc", whole],
    [TIME, "0:-5", negative],
    [POINTS, "1e20", range],
    [TIME, "-5", negative],
    [POINTS, "   ", "Please enter a value for Points"],
    [POINTS, "12.5", whole],
    [TIME, "99999999999999999999", "Time is too long to save: at most 9007199254740991 seconds"],
    [POINTS, "Infinity", whole],
  ]) {
    const other = unit === POINTS ? TIME : POINTS;
    await typeInto(other, other === TIME ? "1:00" : "5");
    await typeInto(unit, text, Keys.Enter);
    await waitFor(async () => (await alertText()) === message, {
      message: `"${message}" for ${JSON.stringify(text)}, not "${await alertText()}" with ${await app.property(`${form} input[name="unit_${unit}"]`, "value")}`,
    });
    assert.deepEqual(query("select * from scores order by id"), before, `${JSON.stringify(text)} writes nothing`);
    assert.equal(await focused(), `unit_${unit}`, "the focus stays for the correction");
  }
  assert.equal(await notice(), "", "no success is claimed");
  await app.screenshot(join(shots, "score-entry-refused.png"));
  await typeInto(POINTS, "9007199254740991", Keys.Enter);
  // In the order the values were first touched.
  await waitFor(async () => (await notice()) === "Saved time 1:00 and 9007199254740991 points for Hedy Lamarr", { message: "the corrected save" });
  assert.deepEqual(byUnit(scores().slice(before.length)), [
    { name: "Hedy Lamarr", unit_id: POINTS, datum: 9007199254740991 },
    { name: "Hedy Lamarr", unit_id: TIME, datum: 60 },
  ]);
  assert.equal(await alertText(), "");
});

test("at 1024x800 with two displays the + is in view; the first Delete shows not-allowed, another turns red", async () => {
  assert.deepEqual(await app.exec(() => [innerWidth, innerHeight]), [1024, 800]);
  await waitFor(async () => (await app.findAll("[data-display-frame]")).length === 2, { message: "two cards" });
  const plus = () =>
    app.exec(() => {
      const button = document.querySelector('button[aria-label="Add display"]').getBoundingClientRect();
      const viewport = document.querySelector("[data-launch-strip]").closest("[data-radix-scroll-area-viewport]");
      const box = viewport.getBoundingClientRect();
      const last = document.querySelector('[data-display-index="1"]').getBoundingClientRect();
      return {
        inside: button.left >= box.left && button.right <= box.right,
        scroll: viewport.scrollLeft,
        max: viewport.scrollWidth - viewport.clientWidth,
        afterLast: button.left >= last.right,
      };
    });
  const start = await plus();
  assert.equal(start.scroll, 0);
  assert.ok(start.max > 0, "the strip is wider than the window, or this shows nothing");
  assert.ok(start.inside, "the + is whole in view before any scrolling");
  await sleep(300);
  await app.screenshot(join(shots, "launch-strip-1024x800-plus.png"));
  await app.exec(() => {
    const viewport = document.querySelector("[data-launch-strip]").closest("[data-radix-scroll-area-viewport]");
    viewport.scrollLeft = viewport.scrollWidth;
  });
  await waitFor(async () => (await plus()).scroll > 0, { message: "the strip scrolled" });
  const end = await plus();
  assert.ok(end.inside && end.afterLast, "at the end it sits after the last card");

  const hoverDelete = async (index) => {
    await app.click(`[data-display-index="${index}"] button[aria-label="Display menu"]`);
    await app.pointer({ element: await app.findByText("Delete", { tag: "*[@role='menuitem']" }), x: 0, y: 0 });
  };
  const deleteItem = (property) =>
    app.exec((p) => {
      const item = [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].find((i) => i.textContent.includes("Delete"));
      return p === "data-highlighted" || p === "data-disabled" ? item.getAttribute(p) : getComputedStyle(item)[p];
    }, property);
  // A theme colour as this page computes it, for comparison with what an element shows.
  const shade = (name) =>
    app.exec((n) => {
      const probe = document.createElement("div");
      probe.style.backgroundColor = `var(--color-${n})`;
      document.body.append(probe);
      const value = getComputedStyle(probe).backgroundColor;
      probe.remove();
      return value;
    }, name);

  await hoverDelete(0);
  assert.equal(await deleteItem("data-disabled"), "");
  assert.equal(await deleteItem("cursor"), "not-allowed");
  assert.equal(await deleteItem("opacity"), "0.5");
  await app.keys(Keys.Escape);
  await waitFor(async () => (await app.findAll('[role="menu"]')).length === 0, { message: "menu closed" });

  await hoverDelete(1);
  await waitFor(async () => (await deleteItem("data-highlighted")) === "", { message: "Delete highlighted" });
  const red = await shade("red-700");
  await waitFor(async () => (await deleteItem("backgroundColor")) === red, { message: `Delete on ${red}` });
  assert.equal(await deleteItem("cursor"), "pointer");
  await sleep(300);
  await app.screenshot(join(shots, "card-menu-delete-hover.png"));
  await app.keys(Keys.Escape);

  // The player list shows up to 192 px of players before it scrolls.
  assert.equal(await app.exec(() => getComputedStyle(document.querySelector("[data-player-list]")).maxHeight), "192px");
});
