// What a venue sees on its boards, measured in the real app: accented names drawn whole in both
// themes, many rows on one screen, a walk-up player's name arriving with the score, slides longer
// or wider than the window, links in a slide, row counts no screen can show, and CyTerminal's scan
// lines over the whole board.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { waitFor } from "./harness.mjs";
import { readPng } from "./png.mjs";
import { UNITS, insertScores, openDisplay, startSeeded, waitForDisplay } from "./scoreboard.mjs";

const shots = process.env.PLEXADROME_SHOTS ?? "/tmp/plexadrome-shots";
const POINTS = UNITS[0].id;
const CY = "2101";
const NEO = "2102";
const SLIDES = "2103";
const HUGE = "2104";

// Accents over capitals, letters that CyTerminal upper-cases, and stacked diacritics.
const NAMES = [
  "Lena Müller",
  "Émile Dubois",
  "Zoë",
  "Ṏscar Ǘlfsson",
  "Ångström Ëlke",
  "Jürgen Größe",
  "Ḉelia Ẫnh",
  "Maximilian Alexander von Heckelberg-Worthington III",
];
const avatar =
  "data:image/svg+xml;base64," +
  Buffer.from(
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 80 80"><rect width="80" height="80" fill="#073b4c"/><circle cx="40" cy="40" r="28" fill="#ffd166"/></svg>`,
  ).toString("base64");
const players = Array.from({ length: 30 }, (_, i) => ({
  snowflake: String(8000 + i),
  name: i < NAMES.length ? NAMES[i] : `${NAMES[i % NAMES.length].split(" ")[0]} ${i}`,
  data: i % 3 === 0 ? { avatarImage: avatar } : {},
}));

const table = (extra) => ({
  category: "table",
  direction: "descending",
  sortUnit: POINTS,
  filteredUnits: [],
  showAvatars: true,
  showSubHeaders: true,
  ...extra,
});
const boards = [table({ title: "Ünder Größe Élite", rows: 8 }), table({ title: "Grand Tournée Finals", rows: 25 }), table({ title: "Top Ten", rows: 10 })];
const paragraphs = Array.from({ length: 60 }, (_, i) => `Paragraph ${i + 1}: doors open at seven, the finals start at nine.`).join("\n\n");
const games = [
  {
    snowflake: CY,
    name: "Cy",
    data: { theme: "cyTerminal", mechanics: { units: UNITS }, placement: { paddingFrame: { top: "2", bottom: "2", left: "2", right: "2" } }, displays: boards },
  },
  {
    snowflake: NEO,
    name: "Neo",
    data: {
      theme: "neoNavigator",
      mechanics: { units: UNITS },
      colors: { background: "", text: "#faf0e6", primary: "#41c5ff", secondary: "#ffffff" },
      displays: boards,
    },
  },
  {
    snowflake: SLIDES,
    name: "Slides",
    data: {
      theme: "neoNavigator",
      colors: { background: "", text: "#faf0e6" },
      displays: [
        { title: "Long", category: "slide", markdown: `# Ünder the Lights\n\n${paragraphs}` },
        { title: "Words", category: "slide", markdown: `## Sign up\n\nhttps://example.org/signup?code=${"x7Q2".repeat(70)}\n\n${"W".repeat(5000)}` },
        { title: "Links", category: "slide", markdown: "# Links\n\n[Other mode](viewer.html?mode=other) · [Rules](https://example.org/rules)" },
      ],
    },
  },
];

let app;
let main;

before(async () => {
  let db;
  ({ app, main, db } = await startSeeded({ players, games }));
  // Row counts as another program may store them: beyond what any screen shows, and 1e308.
  db.prepare("insert into games (snowflake, name, description, data, roster) values (?, 'Huge', '', ?, null)").run(
    HUGE,
    `{"theme":"cyTerminal","mechanics":{"units":[{"id":${POINTS},"name":"points","type":"score"}]},"displays":[{"title":"Billion","rows":1000000000,"category":"table"},{"title":"Far","rows":1e308,"category":"table"}]}`,
  );
  for (const g of [CY, NEO, HUGE])
    insertScores(
      db,
      g,
      players.map((p, i) => [p.snowflake, POINTS, 5000 - i * 100]),
    );
  db.close();
});
after(async () => {
  await app?.stop();
});

/** Opens a display window, runs `fn` in it and closes it, whatever `fn` does. */
async function onBoard(game, index, size, fn) {
  await app.switchTo(main);
  const handle = await openDisplay(app, game, index, size);
  try {
    await waitForDisplay(app);
    return await fn(handle);
  } finally {
    await app.switchTo(handle);
    await app.closeWindow();
  }
}

/**
 * Each one-line text of the board (names, title) with its ink as the page's own fonts draw it
 * (the text as shown, upper-cased where the theme does), the box that clips it, its row and the
 * framed box.
 */
const lineInk = () =>
  app.exec(() => {
    const ctx = document.createElement("canvas").getContext("2d");
    const frame = document.querySelector(".primary-mixin").getBoundingClientRect();
    return [...document.querySelectorAll("[data-row=title] span, [data-row=player] span.truncate")].map((span) => {
      const style = getComputedStyle(span);
      const text = style.textTransform === "uppercase" ? span.textContent.toUpperCase() : span.textContent;
      ctx.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const m = ctx.measureText(text);
      // A box of no size on the line sits on its baseline.
      const mark = document.createElement("span");
      mark.style.cssText = "display:inline-block;width:0;height:0;vertical-align:baseline";
      span.prepend(mark);
      const origin = mark.getBoundingClientRect();
      mark.remove();
      const clip = span.getBoundingClientRect();
      const row = span.closest("[data-row]").getBoundingClientRect();
      return {
        text,
        font: parseFloat(style.fontSize),
        ink: {
          top: origin.bottom - m.actualBoundingBoxAscent,
          bottom: origin.bottom + m.actualBoundingBoxDescent,
          left: origin.left - m.actualBoundingBoxLeft,
        },
        clip: { top: clip.top, bottom: clip.bottom, left: clip.left },
        row: { top: row.top, bottom: row.bottom, height: row.height },
        frame: { top: frame.top, bottom: frame.bottom },
        cut: span.scrollWidth > span.clientWidth,
        ellipsis: style.textOverflow,
      };
    });
  });

const avatarsLoaded = () =>
  app.exec(() => {
    const cells = [...document.querySelectorAll("[data-row=player] [data-avatar]")];
    return cells.length > 0 && cells.every((c) => c.querySelector("img")?.complete && c.querySelector("img").naturalWidth > 0);
  });

function assertWhole(lines, label) {
  assert.ok(lines.length > 0, `${label}: lines measured`);
  for (const l of lines) {
    assert.ok(
      l.ink.top >= l.clip.top - 0.5 && l.ink.bottom <= l.clip.bottom + 0.5,
      `${label}: "${l.text}" drawn whole (ink ${l.ink.top}..${l.ink.bottom}, shown ${l.clip.top}..${l.clip.bottom})`,
    );
    assert.ok(l.ink.left >= l.clip.left - 0.5, `${label}: "${l.text}" starts inside its box`);
    assert.ok(l.ink.top >= l.frame.top - 0.5, `${label}: "${l.text}" inside the framed box`);
  }
}

test("accented capitals and stacked diacritics are drawn whole in both themes; a long name still ends in an ellipsis", async () => {
  for (const [game, name] of [
    [CY, "cy-terminal"],
    [NEO, "neo-navigator"],
  ]) {
    await onBoard(game, 0, undefined, async () => {
      const lines = await lineInk();
      assertWhole(lines, name);
      const shown = lines.map((l) => l.text);
      for (const n of NAMES.slice(0, 7))
        assert.ok(
          shown.some((t) => t.toUpperCase() === n.toUpperCase()),
          `${name}: ${n} shown`,
        );
      if (game === CY) assert.ok(shown.includes("LENA MÜLLER"), "CyTerminal upper-cases names");
      const long = lines.find((l) => l.text.toUpperCase().startsWith("MAXIMILIAN"));
      assert.ok(long.cut && long.ellipsis === "ellipsis", `${name}: the long name is cut with an ellipsis`);
      await waitFor(avatarsLoaded, { message: "avatars" });
      await app.screenshot(join(shots, `board-accents-${name}-1024x800.png`));
    });
  }
});

test("25 rows at 1920x1080: the text fits each row (title and names whole, lines apart), avatars stay; 10 rows keep 4 per cent of the height", async () => {
  for (const [game, name] of [
    [CY, "cy-terminal"],
    [NEO, "neo-navigator"],
  ]) {
    await onBoard(game, 1, { width: 1920, height: 1080 }, async () => {
      assert.equal(await app.exec(() => document.querySelectorAll("[data-row=player]").length), 25);
      const lines = await lineInk();
      assertWhole(lines, name);
      for (const l of lines) {
        assert.ok(l.font < 43, `${name}: "${l.text}" smaller than the window's share on a short row (${l.font}px)`);
        assert.ok(l.ink.top >= l.row.top - 1 && l.ink.bottom <= l.row.bottom + 1, `${name}: "${l.text}" within its row ${JSON.stringify(l)}`);
      }
      await waitFor(avatarsLoaded, { message: "avatars" });
      const avatars = await app.exec(() =>
        [...document.querySelectorAll("[data-row=player]")].map((r) => [
          r.querySelector("[data-avatar] img").getBoundingClientRect().height,
          r.getBoundingClientRect().height,
        ]),
      );
      for (const [picture, row] of avatars) assert.ok(picture >= 0.4 * row, `${name}: avatar ${picture}px in a row of ${row}px`);
      await app.screenshot(join(shots, `board-25-rows-${name}-1920x1080.png`));
    });
  }
  await onBoard(CY, 2, { width: 1920, height: 1080 }, async () => {
    const sizes = await app.exec(() =>
      [...document.querySelectorAll("[data-row] > div:not([aria-label])")].map((c) => parseFloat(getComputedStyle(c).fontSize)),
    );
    assert.ok(sizes.length > 30 && sizes.every((px) => Math.abs(px - 43.2) < 0.01), `every cell at 43.2px (${[...new Set(sizes)]})`);
  });
});

test("a walk-up player registered after the board opened shows by name with the first score", async () => {
  await onBoard(CY, 0, undefined, async (board) => {
    await app.exec(() => {
      window.__names = new Set();
      const note = () => document.querySelectorAll("[data-row=player] span.truncate").forEach((s) => window.__names.add(s.textContent));
      new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await app.switchTo(main);
    await app.execAsync(
      async (game, unit) => {
        const d = await window.__dataLayer();
        const player = await d.usePlayerStore.getState().createPlayer({ name: "Ünal Walk-Up", data: {} });
        await d.useScoreStore.getState().createScore({ game, player: player.snowflake, unit_id: unit, unit_type: "score", datum: 99999 });
      },
      CY,
      POINTS,
    );
    await app.switchTo(board);
    const top = () => app.exec(() => [...document.querySelector("[data-row=player]").children].slice(1, 3).map((c) => c.textContent));
    await waitFor(async () => (await top())[0] === "Ünal Walk-Up", { message: "the walk-up player on top" });
    assert.deepEqual(await top(), ["Ünal Walk-Up", "99999"]);
    assert.ok(!(await app.exec(() => window.__names.has("[Deleted Player]"))), "never shown as a deleted player");
    await waitFor(avatarsLoaded, { message: "avatars" });
    await app.screenshot(join(shots, "board-walk-up-player-1024x800.png"));
  });
});

test("a slide taller than the window starts at its top; long words wrap; a short one is centred; a link click keeps the board", async () => {
  await onBoard(SLIDES, 0, undefined, async () => {
    const tall = await app.exec(() => ({
      heading: document.querySelector("[data-slide-container] h1").getBoundingClientRect().top,
      slide: document.querySelector("[data-slide-container]").getBoundingClientRect().height,
      window: innerHeight,
    }));
    assert.ok(tall.slide > tall.window, "the slide is taller than the window");
    assert.ok(tall.heading >= 0 && tall.heading < 120, `its heading is in sight at the top (${tall.heading}px)`);
    await app.screenshot(join(shots, "board-slide-taller-than-window-1024x800.png"));
  });

  await onBoard(SLIDES, 1, undefined, async () => {
    const wide = await app.exec(() => {
      const box = document.querySelector("[data-slide-container]");
      const line = parseFloat(getComputedStyle(box).fontSize) * 1.5;
      return {
        right: box.getBoundingClientRect().right,
        page: document.documentElement.scrollWidth,
        window: innerWidth,
        lines: [...box.querySelectorAll("p")].map((p) => Math.round(p.getBoundingClientRect().height / line)),
      };
    });
    assert.ok(wide.right <= wide.window && wide.page <= wide.window, `nothing wider than the window (${wide.right}, ${wide.page})`);
    assert.ok(wide.lines[0] >= 2 && wide.lines[1] >= 20, `the address and the word wrap (${wide.lines})`);
    await app.screenshot(join(shots, "board-slide-long-words-1024x800.png"));
  });

  await onBoard(SLIDES, 2, undefined, async () => {
    const gaps = await app.exec(() => {
      const frame = document.querySelector(".primary-mixin");
      const box = frame.getBoundingClientRect();
      const area = frame.parentElement.getBoundingClientRect();
      // The theme's frame keeps a margin below it: the gaps are counted net of it.
      const margin = parseFloat(getComputedStyle(frame).marginBottom);
      return { top: box.top - area.top, bottom: area.bottom - box.bottom - margin, left: box.left - area.left, right: area.right - box.right };
    });
    assert.ok(Math.abs(gaps.left - gaps.right) <= 2 && Math.abs(gaps.top - gaps.bottom) <= 2, `centred (${JSON.stringify(gaps)})`);
    const before = await app.url();
    await app.exec(() =>
      window.addEventListener("click", (e) => (window.__clicked = { prevented: e.defaultPrevented, href: e.target.closest("a")?.getAttribute("href") })),
    );
    await app.click("[data-slide-container] a");
    const clicked = await waitFor(() => app.exec(() => window.__clicked), { message: "the click" });
    assert.deepEqual(clicked, { prevented: true, href: "viewer.html?mode=other" });
    assert.equal(await app.url(), before);
    assert.ok(await app.exec(() => !!document.querySelector("[data-slide-container] h1")));
  });
});

test("stored row counts of 1e9 and 1e308 draw a bounded table in a display window and in the Launch tab's cards", async () => {
  for (const index of [0, 1]) {
    await onBoard(HUGE, index, undefined, async () => {
      const drawn = await app.exec(() => ({
        rows: document.querySelectorAll("[data-row=player], [data-row=empty]").length,
        error: document.body.innerText.includes("Display Error"),
      }));
      assert.deepEqual(drawn, { rows: 100, error: false });
    });
  }
  await app.switchTo(main);
  await app.execAsync(async (game) => {
    const d = await window.__dataLayer();
    d.clearGamesCache();
    await d.useGameStore.getState().fetchGames();
    const x = d.useExperienceStore.getState();
    x.setExpSelected({ game: d.useGameStore.getState().games.find((g) => g.snowflake === game) });
    x.setExpView("game");
  }, HUGE);
  try {
    await waitFor(() => app.exec(() => document.querySelectorAll("[data-display-index] [data-table-container]").length === 2), { message: "both cards drawn" });
    const cards = await app.exec(() => ({
      rows: [...document.querySelectorAll("[data-display-index]")].map((c) => c.querySelectorAll("[data-row=player], [data-row=empty]").length),
      failed: document.body.innerText.includes("cannot be drawn") || document.body.innerText.includes("Something went wrong"),
    }));
    assert.deepEqual(cards, { rows: [100, 100], failed: false });
  } finally {
    await app.execAsync(async () => (await window.__dataLayer()).useExperienceStore.getState().setExpView("home"));
  }
});

test("CyTerminal's scan lines are drawn over the whole board at 1920x1080", async () => {
  await onBoard(CY, 1, { width: 1920, height: 1080 }, async () => {
    const frame = await app.exec(() => {
      const r = document.querySelector(".primary-mixin").getBoundingClientRect();
      return { left: Math.ceil(r.left), top: Math.ceil(r.top), right: Math.floor(r.right), bottom: Math.floor(r.bottom) };
    });
    const path = join(shots, "board-scan-lines-cy-terminal-1920x1080.png");
    await app.screenshot(path);
    const picture = readPng(path);
    // The lines alternate every 2 px: a point differs from the one 2 px below it and matches the
    // one 4 px below. Each 128 px square of the board shows that on a good share of its points.
    const level = (x, y) => picture.at(x, y)[1] + picture.at(x, y)[2];
    const bare = [];
    for (let top = frame.top; top + 128 <= frame.bottom; top += 128) {
      for (let left = frame.left; left + 128 <= frame.right; left += 128) {
        let lined = 0;
        let all = 0;
        for (let y = top; y < top + 124; y += 3) {
          for (let x = left; x < left + 128; x += 7) {
            all++;
            if (Math.abs(level(x, y) - level(x, y + 2)) >= 3 && Math.abs(level(x, y) - level(x, y + 4)) <= 1) lined++;
          }
        }
        if (lined / all < 0.1) bare.push(`${left},${top}: ${((100 * lined) / all).toFixed(0)}%`);
      }
    }
    assert.deepEqual(bare, [], "squares of the board without scan lines");
  });
});
