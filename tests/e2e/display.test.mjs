// Display windows in the real app: the viewer's address rules and screens, the three theme
// looks with their fonts, live tables across several windows, and Markdown slides.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { waitFor, sleep } from "./harness.mjs";
import { BOARD_COLORS, UNITS, insertScores, openDisplay, startSeeded, waitForDisplay, waitForTheme } from "./scoreboard.mjs";

const shots = process.env.PLEXADROME_SHOTS ?? "/tmp/plexadrome-shots";
const [POINTS, FLAGS, TIME] = UNITS.map((u) => u.id);
const CY = "1001";
const NEO = "1002";
const PLAIN = "1003";
const UNTHEMED = "1004";
const BROKEN = "1005";

const avatar =
  "data:image/svg+xml;base64," +
  Buffer.from(
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 80 80"><defs><radialGradient id="g"><stop offset="0" stop-color="#ffd166"/><stop offset="1" stop-color="#ef476f"/></radialGradient></defs><rect width="80" height="80" fill="#073b4c"/><circle cx="40" cy="40" r="30" fill="url(#g)"/></svg>`,
  ).toString("base64");

const NAMES = [
  "Ada Lovelace",
  "Grace Hopper",
  "Maximilian Alexander von Heckelberg-Worthington III",
  "Linus",
  "Katherine Johnson",
  "Zed",
  "Margaret Hamilton",
  "Dennis",
  "Hedy Lamarr",
  "Alan Turing",
  "Barbara Liskov",
  "Ken",
  "Frances Allen",
  "Shafi Goldwasser",
];
const players = NAMES.map((name, i) => ({ snowflake: String(5000 + i), name, data: i % 4 === 1 ? { avatarImage: avatar } : {} }));

const SLIDE = [
  "# Tonight's Tournament",
  "## Round two starts at 21:00",
  "### Sign up at the front desk",
  "Bring your own controller. Prizes for the **top three**, and ~~no~~ free drinks for everyone who plays.",
  "",
  '<script>window.__slideScript = 1</script> and <img src=x onerror="window.__slideImg = 1">',
  "",
  "[Cheat codes](javascript:window.__slideLink=1) · [Rules online](https://example.org/rules)",
  "",
  "| Prize | Place |",
  "|---|---|",
  "| Gold cup | 1st |",
  "| Silver pin | 2nd |",
  "",
  "```js",
  "let high = score > best;",
  "```",
].join("\n");

const table = (extra) => ({ title: "High Scores", rows: 10, category: "table", direction: "descending", sortUnit: POINTS, filteredUnits: [], ...extra });
const games = [
  {
    snowflake: CY,
    name: "Galaxy Blaster",
    data: {
      theme: "cyTerminal",
      mechanics: { units: UNITS },
      fonts: { header: '"Orbitronio", sans-serif', player: '"Hacked", monospace', score: '"Stardate 81316", sans-serif' },
      placement: { paddingFrame: { top: "2", bottom: "2", left: "2", right: "2" } },
      displays: [table({ title: "Galaxy Blaster", showAvatars: true, showSubHeaders: true })],
    },
  },
  {
    snowflake: NEO,
    name: "Neon Drift",
    data: {
      theme: "neoNavigator",
      mechanics: { units: UNITS },
      colors: { background: "", text: "#faf0e6", primary: "#41c5ff", secondary: "#ffffff" },
      fonts: { header: '"Moonhouse", sans-serif', player: '"Timeburner", sans-serif', score: '"Eightgon", sans-serif', body: '"Pasti", sans-serif' },
      placement: { paddingFrame: { top: "4", bottom: "4", left: "6", right: "6" } },
      displays: [
        table({
          title: "Neon Drift · Best Laps",
          rows: 8,
          showSubHeaders: true,
          direction: "ascending",
          sortUnit: TIME,
          filteredUnits: [String(TIME), String(POINTS)],
        }),
        { title: "Tonight", category: "slide", markdown: SLIDE },
      ],
    },
  },
  {
    snowflake: PLAIN,
    name: "Pub Quiz Night",
    data: {
      theme: "default",
      mechanics: { units: [UNITS[0]] },
      colors: BOARD_COLORS,
      fonts: { header: '"Groutpix Flow Slab Serif", serif', player: '"Groutpix Flow Slab Serif", serif', score: '"Monument Valley 12", sans-serif' },
      placement: { paddingFrame: { top: "3", bottom: "3", left: "4", right: "4" } },
      displays: [table({ title: "Pub Quiz Night", rows: 6, showAvatars: true })],
    },
  },
  { snowflake: UNTHEMED, name: "Unthemed", data: { theme: "", mechanics: { units: UNITS }, displays: [table({})] } },
  { snowflake: BROKEN, name: "Broken", data: { theme: "", mechanics: { units: [null] }, displays: [table({})] } },
];

let app;
let main;
const windows = {};

before(async () => {
  let db;
  ({ app, main, db } = await startSeeded({ players, games }));
  // Scores: every player a few rounds in every unit; the sort unit of each game varies.
  const rounds = [];
  players.forEach((p, i) => {
    rounds.push([p.snowflake, POINTS, 1000 + ((i * 7919) % 9000)], [p.snowflake, FLAGS, i % 2], [p.snowflake, TIME, 60 + ((i * 37) % 400)]);
    rounds.push([p.snowflake, POINTS, 500 + ((i * 104729) % 8000)], [p.snowflake, TIME, 55 + ((i * 53) % 300)]);
  });
  for (const g of [CY, NEO, PLAIN, UNTHEMED]) insertScores(db, g, rounds);
  insertScores(db, CY, [["4999", POINTS, 20]]); // a player who no longer exists
  db.close();
});
after(async () => {
  await app?.stop();
});

async function showDisplay(game, index, selector) {
  await app.switchTo(main);
  windows[`${game}-${index}`] = await openDisplay(app, game, index);
  await waitForDisplay(app, selector);
}

/** Switches to display `index` of `game`, opening it when no earlier case left it open. */
async function displayWindow(game, index, selector) {
  const handle = windows[`${game}-${index}`];
  if (handle && (await app.windows()).includes(handle)) return app.switchTo(handle);
  await showDisplay(game, index, selector);
}

const rowTexts = () =>
  app.exec(() =>
    [...document.querySelectorAll("[data-row=player]")].map((r) => [...r.children].filter((c) => !c.hasAttribute("aria-label")).map((c) => c.textContent)),
  );

async function viewerAt(query) {
  const base = (await app.url()).replace(/\/viewer\.html.*$/, "");
  await app.navigate(`${base}/viewer.html${query}`);
  await app.waitForPage();
}

test("a display window shows its game's ranked table, with the deleted player and the best per player", async () => {
  await showDisplay(CY, 0);
  const rows = await rowTexts();
  assert.equal(rows.length, 10);
  const points = rows.map((r) => Number(r[1]));
  assert.deepEqual(
    points,
    [...points].sort((a, b) => b - a),
    "ranked by the sort unit, best first",
  );
  assert.equal(new Set(rows.map((r) => r[0])).size, 10, "each player once");
  assert.equal(await app.exec(() => document.title), "Plexadrome Viewer");
  assert.equal(await app.exec(() => document.querySelector("[data-row=title]").textContent), "Galaxy Blaster");
  assert.deepEqual(await app.exec(() => [...document.querySelector("[data-row=sub-header]").children].slice(2).map((c) => c.textContent)), [
    "points",
    "flags",
    "time",
  ]);
});

test('the viewer\'s address: idle without display mode, index "abc" is display 0, broken data shows the error screen', async () => {
  await app.switchTo(main);
  const handle = await openDisplay(app, UNTHEMED, 0);
  for (const query of ["", "?mode=other&game=1001"]) {
    await viewerAt(query);
    assert.equal(await app.exec(() => document.querySelector("h1")?.textContent), "Plexadrome Viewer");
    assert.ok(await app.findByText("Ready for display mode"));
  }
  await viewerAt(`?mode=display&game=${NEO}&displayIndex=abc`);
  await waitForDisplay(app, "[data-table-container]");
  assert.equal(await app.exec(() => document.querySelector("[data-row=title]").textContent), "Neon Drift · Best Laps");
  await viewerAt(`?mode=display&game=${BROKEN}`);
  assert.ok(await app.findByText("Display Error"));
  assert.ok(await app.findByText("Unable to load display window"));
  await viewerAt(`?mode=display&game=${UNTHEMED}&displayIndex=0`);
  await waitForDisplay(app, "[data-table-container]");
  assert.equal(await app.exec(() => document.querySelectorAll("link[data-plexadrome-theme]").length), 0, '"" adds no theme link');
  windows.unthemed = handle;
});

test("each theme: one link, its colours in the computed styles, neo-navigator's clipped corners; all twelve faces load", async () => {
  await displayWindow(CY, 0, "[data-table-container]");
  await waitForTheme(app, "/themes/cy-terminal.css");
  const cy = await app.exec(() => {
    const links = [...document.querySelectorAll("link[data-plexadrome-theme]")].map((l) => l.getAttribute("href"));
    const header = document.querySelector("[data-row=title] > div");
    const row = document.querySelector("[data-row=player]");
    const name = row.querySelector("div:not([aria-label])");
    const container = document.querySelector("[data-table-container]");
    return {
      links,
      header: getComputedStyle(header).color,
      headerBackground: getComputedStyle(header).backgroundColor,
      name: getComputedStyle(name).color,
      rowImage: getComputedStyle(row).backgroundImage,
      scan: getComputedStyle(container.firstElementChild, "::after").backgroundSize,
      glow: getComputedStyle(container, "::after").animationName,
      bodyOverflow: getComputedStyle(document.body).overflow,
    };
  });
  assert.deepEqual(cy.links, ["/themes/cy-terminal.css"]);
  assert.equal(cy.header, "rgb(0, 255, 159)");
  assert.equal(cy.headerBackground, "rgb(31, 34, 48)");
  assert.equal(cy.name, "rgb(255, 106, 193)");
  assert.match(cy.rowImage, /^linear-gradient/);
  assert.equal(cy.scan, "100% 4px");
  assert.equal(cy.glow, "matrixGlow");
  assert.equal(cy.bodyOverflow, "hidden");

  const faces = await app.execAsync(async () => {
    const all = [...document.fonts];
    await Promise.all(all.map((f) => f.load().catch(() => null)));
    return all.map((f) => [f.family.replace(/"/g, ""), f.status]);
  });
  assert.equal(faces.length, 12);
  assert.deepEqual(
    faces.filter(([, status]) => status !== "loaded"),
    [],
  );

  await showDisplay(NEO, 0, "[data-table-container]");
  await waitForTheme(app, "/themes/neo-navigator/neo-navigator.css");
  const neo = await app.exec(() => {
    const frame = document.querySelector(".primary-mixin");
    return {
      links: [...document.querySelectorAll("link[data-plexadrome-theme]")].map((l) => l.getAttribute("href")),
      body: getComputedStyle(document.body).backgroundColor,
      layers: getComputedStyle(document.body).backgroundImage.split("gradient(").length - 1,
      clip: getComputedStyle(frame).clipPath,
      corner: getComputedStyle(frame).getPropertyValue("--aug-tr").trim(),
      shape: frame.getAttribute("data-augmented-ui"),
    };
  });
  assert.deepEqual(neo.links, ["/themes/neo-navigator/neo-navigator.css"]);
  assert.equal(neo.body, "rgb(18, 4, 88)");
  assert.equal(neo.layers, 7);
  assert.match(neo.clip, /^polygon\(/);
  assert.equal(neo.corner, "25px");
  assert.equal(neo.shape, "tl-rect br-rect tr-clip bl-clip both");
  // Ascending by time; the filtered columns keep the game's unit order (points, then time).
  const times = (await rowTexts()).map((r) => Number(r[2]));
  assert.deepEqual(
    times,
    [...times].sort((a, b) => a - b),
  );

  await showDisplay(PLAIN, 0, "[data-table-container]");
  assert.equal(await app.exec(() => document.querySelectorAll("link[data-plexadrome-theme]").length), 0, '"default" adds no link');
  assert.equal(await app.exec(() => getComputedStyle(document.querySelector("[data-row=player]")).backgroundColor), "rgb(20, 56, 102)");
});

// What a window sends the host, seen where every call of its page passes: the window's script
// message handler, which the bridge looks up at each call. A "score-updated" delivery counts as
// over once the timers it started have run and a task has passed after them.
const watchCalls = () =>
  app.exec(() => {
    const handler = window.webkit.messageHandlers.plexadrome;
    const post = handler.postMessage;
    const seen = (window.__seen = { calls: [], events: [], settled: 0 });
    handler.postMessage = function (message) {
      const { cmd, args } = JSON.parse(message);
      seen.calls.push(cmd === "plugin:sql|select" ? args.query : cmd);
      return post.call(this, message);
    };
    // The timers started in the current task, each with the promise of its run.
    const startedNow = [];
    const setTimer = window.setTimeout;
    window.setTimeout = (fn, ms, ...rest) => {
      if (startedNow.length === 0) queueMicrotask(() => (startedNow.length = 0));
      let ran;
      startedNow.push(new Promise((r) => (ran = r)));
      return setTimer(() => {
        try {
          if (typeof fn === "function") fn(...rest);
        } finally {
          ran();
        }
      }, ms);
    };
    // Subscribed after the page's own listener: its timers for this delivery are started by now.
    window.__plexadromeIpc.subscribe((event, payload) => {
      if (event !== "score-updated") return;
      const n = seen.events.push({ game: JSON.parse(payload).gameId, callsBefore: seen.calls.length });
      Promise.all([...startedNow])
        .then(() => new Promise((r) => setTimer(r, 0)))
        .then(() => (seen.settled = n));
    });
    return true;
  });
const callsAfterEvent = (n) => app.exec((n) => window.__seen.calls.slice(window.__seen.events[n - 1].callsBefore), n);

test("a score saved in the controller shows in its game's window; the other game's window makes no call for it", async () => {
  // A slide of the other game: no table timer of its own reads scores meanwhile.
  await displayWindow(NEO, 1, "[data-slide-container]");
  const other = await app.currentWindow();
  await watchCalls();

  const save = (game, player, unit, datum) =>
    app.execAsync(
      async (game, player, unit, datum) => {
        const d = await window.__dataLayer();
        return d.useScoreStore.getState().createScore({ game, player, unit_id: unit, unit_type: "score", datum });
      },
      game,
      player,
      unit,
      datum,
    );
  await app.switchTo(main);
  assert.equal((await save(CY, players[5].snowflake, POINTS, 987654)).datum, 987654);

  await app.switchTo(windows[`${CY}-0`]);
  await waitFor(async () => (await rowTexts())[0]?.[1] === "987654", { message: "new best row on top" });
  assert.equal((await rowTexts())[0][0], "Zed");

  await app.switchTo(other);
  await waitFor(() => app.exec(() => window.__seen.settled === 1), { message: "the event's delivery over in the other game's window" });
  assert.deepEqual(await app.exec(() => window.__seen.events.map((e) => e.game)), [CY]);
  assert.deepEqual(await callsAfterEvent(1), []);

  // The same count sees the window read its own game's scores after that game's event.
  await app.switchTo(main);
  await save(NEO, players[6].snowflake, POINTS, 4321);
  await app.switchTo(other);
  await waitFor(async () => (await app.exec(() => window.__seen.settled === 2)) && (await callsAfterEvent(2)).some((q) => /from "scores"/.test(q)), {
    message: "the window's own game's scores read after its event",
  });
});

test("a slide: headings, raw HTML as text, refused links plain, a link click keeps the window on the app", async () => {
  await displayWindow(NEO, 1, "[data-slide-container]");
  const slide = await app.exec(() => {
    const box = document.querySelector("[data-slide-container]");
    const style = (sel) => {
      const s = getComputedStyle(box.querySelector(sel));
      return [s.fontSize, s.fontWeight];
    };
    return {
      h1: style("h1"),
      h2: style("h2"),
      h3: style("h3"),
      scripts: box.querySelectorAll("script").length,
      imgs: box.querySelectorAll("img").length,
      text: box.textContent,
      links: [...box.querySelectorAll("a")].map((a) => a.getAttribute("href")),
      strike: box.querySelector("s")?.textContent,
      cells: [...box.querySelectorAll("table td")].map((c) => c.textContent),
      code: box.querySelector("pre code")?.className,
      ran: [window.__slideScript ?? null, window.__slideImg ?? null, window.__slideLink ?? null],
      font: getComputedStyle(box).fontFamily,
    };
  });
  assert.deepEqual(slide.h1, ["48px", "700"]);
  assert.deepEqual(slide.h2, ["40px", "600"]);
  assert.deepEqual(slide.h3, ["32px", "500"]);
  assert.equal(slide.scripts, 0);
  assert.equal(slide.imgs, 0);
  assert.match(slide.text, /<script>window.__slideScript = 1<\/script>/);
  assert.match(slide.text, /<img src=x onerror="window.__slideImg = 1">/);
  assert.match(slide.text, /\[Cheat codes\]\(javascript:window.__slideLink=1\)/);
  assert.deepEqual(slide.links, ["https://example.org/rules"]);
  assert.equal(slide.strike, "no");
  assert.deepEqual(slide.cells, ["Gold cup", "1st", "Silver pin", "2nd"]);
  assert.equal(slide.code, "language-js");
  assert.deepEqual(slide.ran, [null, null, null]);
  assert.match(slide.font, /Pasti/);

  const before = await app.url();
  await app.click("[data-slide-container] a");
  await sleep(800);
  assert.equal(await app.url(), before);
  assert.ok(await app.exec(() => !!document.querySelector("[data-slide-container] h1")));
});

test("the controller: the selected game's theme, the full-screen dialog of a table and of a slide", async () => {
  await app.switchTo(main);
  const themeLinks = () => app.exec(() => [...document.querySelectorAll("link[data-plexadrome-theme]")].map((l) => l.getAttribute("href")));
  const select = (game, index, modal) =>
    app.execAsync(
      async (game, index, modal) => {
        const d = await window.__dataLayer();
        await d.useGameStore.getState().fetchGames();
        const record = d.useGameStore.getState().games.find((g) => g.snowflake === game);
        const x = d.useExperienceStore.getState();
        x.setExpSelected({ game: record });
        x.setExpSubSelected(index);
        x.setExpModal(modal);
      },
      game,
      index,
      modal,
    );
  await select(CY, null, "none");
  await waitFor(async () => (await themeLinks()).join() === "/themes/cy-terminal.css", { message: "controller wears the game's theme" });
  await select(NEO, 1, "displayTable");
  await waitFor(() => app.exec(() => !!document.querySelector('[role="dialog"] [data-slide-container] h1')), { message: "slide in the dialog" });
  await select(NEO, 0, "displayTable");
  await waitFor(() => app.exec(() => document.querySelector('[role="dialog"] [data-row=title]')?.textContent === "Neon Drift · Best Laps"), {
    message: "table in the dialog",
  });
  assert.deepEqual(await themeLinks(), ["/themes/neo-navigator/neo-navigator.css"]);
  await sleep(600);
  await app.screenshot(join(shots, "controller-display-dialog.png"));
  await app.execAsync(async () => (await window.__dataLayer()).useExperienceStore.getState().setExpModal("none"));
});

test("the /display route loads what it needs, and a display window on the controller page keeps its query", async () => {
  await app.switchTo(main);
  const base = (await app.url()).replace(/^(\w+:\/\/[^/]+).*$/, "$1");
  await app.navigate(`${base}/display?game=${PLAIN}`);
  await app.waitForPage();
  assert.ok(await app.findByText("Display Window"));
  assert.ok(await app.findByText(`Game loaded from URL parameter: ${PLAIN}`));
  await waitFor(async () => (await rowTexts()).length === 6, { message: "rows of the route's table" });
  await app.navigate(`${base}/`);
  await app.waitForPage();

  await app.switchTo(windows.unthemed);
  await app.navigate(`${base}/?game=${CY}`);
  await waitFor(async () => (await app.url()).endsWith(`/display?game=${CY}`), { message: "redirect with the query" });
  await waitFor(async () => (await rowTexts()).length === 10, { message: "the game's table on the route" });
});

test("screenshots of each theme and a slide, at 1024x800 and at 1920x1080", async () => {
  for (const [game, index, name, sheet] of [
    [CY, 0, "cy-terminal", "/themes/cy-terminal.css"],
    [NEO, 0, "neo-navigator", "/themes/neo-navigator/neo-navigator.css"],
    [PLAIN, 0, "default", null],
    [NEO, 1, "slide", "/themes/neo-navigator/neo-navigator.css"],
  ]) {
    const wearsItsTheme = () => (sheet ? waitForTheme(app, sheet) : undefined);
    await displayWindow(game, index);
    await wearsItsTheme();
    await sleep(300);
    await app.screenshot(join(shots, `display-${name}-1024x800.png`));
    // The same display opened at the large screen's size.
    await app.closeWindow();
    await app.switchTo(main);
    windows[`${game}-${index}`] = await openDisplay(app, game, index, { width: 1920, height: 1080 });
    await waitForDisplay(app);
    await wearsItsTheme();
    assert.equal(await app.exec(() => innerWidth), 1920);
    await sleep(name === "cy-terminal" ? 3000 : 800);
    await app.screenshot(join(shots, `display-${name}-1920x1080.png`));
  }
});
