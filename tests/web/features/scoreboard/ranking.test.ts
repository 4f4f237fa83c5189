import { describe, expect, it } from "vitest";
import type { GameDisplay, GameUnit, Score } from "../../../../web/data";
import { buildDisplayRows, DELETED_PLAYER, rowsShown, shownUnits, sortUnitOf } from "../../../../web/features/scoreboard/ranking";

const POINTS: GameUnit = { id: 111, name: "points", type: "score" };
const FLAGS: GameUnit = { id: 222, name: "flags", type: "flag" };
const TIME: GameUnit = { id: 333, name: "time", type: "time" };
const UNITS = [POINTS, FLAGS, TIME];

let nextId = 1;
/** A score; `at` is the minute of its creation (SQLite's text form). */
function score(player: string, unit: GameUnit | number | string, datum: number | string, at = nextId): Score {
  const id = nextId++;
  const unitId = typeof unit === "object" ? unit.id : unit;
  const minute = String(at % 60).padStart(2, "0");
  return {
    id,
    snowflake: String(9000 + id),
    player,
    game: "g",
    unit_id: unitId as number,
    unit_type: "score",
    datum: datum as number,
    created_at: `2025-03-01 10:${minute}:00`,
    updated_at: null,
  };
}

const names = new Map([
  ["p1", "Ada"],
  ["p2", "Bo"],
  ["p3", "Cy"],
  ["p4", "Di"],
  ["p5", "Ed"],
  ["empty", ""],
]);

function rank(scores: Score[], display: GameDisplay | undefined, rows = 10, units: GameUnit[] = [POINTS]) {
  return buildDisplayRows({ scores, units, display, playerNames: names, rows });
}
const players = (rows: ReturnType<typeof rank>) => rows.map((r) => r.player);

describe("buildDisplayRows", () => {
  // Created in this order: p1 50, p2 80, p3 80.
  const fiftyEightyEighty = () => [score("p1", POINTS, 50), score("p2", POINTS, 80), score("p3", POINTS, 80)];

  it.each<[string, () => Score[], GameDisplay | undefined, number, string[]]>([
    ["descending: equal values keep the older score first", fiftyEightyEighty, { direction: "descending" }, 10, ["Bo", "Cy", "Ada"]],
    ["ascending: smallest first", fiftyEightyEighty, { direction: "ascending" }, 10, ["Ada", "Bo", "Cy"]],
    ["an unknown direction counts as descending", fiftyEightyEighty, { direction: "sideways" as never }, 10, ["Bo", "Cy", "Ada"]],
    ["no display at all: descending, first unit", fiftyEightyEighty, undefined, 10, ["Bo", "Cy", "Ada"]],
    ["offset 1 skips the best player", fiftyEightyEighty, { offset: 1 }, 10, ["Cy", "Ada"]],
    ["rows limits what is built", fiftyEightyEighty, {}, 2, ["Bo", "Cy"]],
    ["an offset past the end leaves nothing", fiftyEightyEighty, { offset: 5 }, 10, []],
    [
      "a score of a deleted player (or one without a name) shows the placeholder",
      () => [score("gone", POINTS, 9), score("empty", POINTS, 8), score("p1", POINTS, 7)],
      {},
      10,
      [DELETED_PLAYER, DELETED_PLAYER, "Ada"],
    ],
    ["other units' scores do not rank", () => [score("p1", FLAGS, 1000), score("p2", POINTS, 1)], {}, 10, ["Bo"]],
    [
      "unit ids stored as text match the number; datum text reads as a number",
      () => [score("p1", "111", "40"), score("p2", 111, 30), score("p3", POINTS, "x")],
      {},
      10,
      ["Ada", "Bo", "Cy"],
    ],
  ])("%s", (_name, scores, display, rows, expected) => {
    expect(players(rank(scores(), display, rows))).toEqual(expected);
  });

  it("keeps each player once, ranked by the best score, and shows that best in the sort unit's column", () => {
    const scores = [score("p1", POINTS, 10), score("p2", POINTS, 20), score("p1", POINTS, 30), score("p1", POINTS, 5)];
    const rows = rank(scores, {});
    expect(rows).toEqual([
      { player: "Ada", snowflake: "p1", additionalColumns: [30] },
      { player: "Bo", snowflake: "p2", additionalColumns: [20] },
    ]);
    // Ascending, the best is the smallest.
    expect(rank(scores, { direction: "ascending" })[0]).toEqual({ player: "Ada", snowflake: "p1", additionalColumns: [5] });
  });

  it("other columns show the most recent score of their unit, by creation time, not list order", () => {
    const scores = [
      score("p1", POINTS, 100, 1),
      score("p1", FLAGS, 1, 30),
      score("p1", FLAGS, 0, 20), // later in the list, but created earlier
      score("p1", TIME, 95, 5),
      score("p1", TIME, 90, 5), // same time: the first in the list wins
      score("p2", POINTS, 50, 2),
    ];
    const rows = rank(scores, {}, 10, UNITS);
    expect(rows.map((r) => r.additionalColumns)).toEqual([
      [100, 1, 95],
      [50, undefined, undefined],
    ]);
  });

  it("shows the filtered units in the game's order; an empty filter shows them all", () => {
    const scores = [score("p1", TIME, 70), score("p1", POINTS, 7), score("p1", FLAGS, 1)];
    const display: GameDisplay = { sortUnit: TIME.id, filteredUnits: [String(TIME.id), String(POINTS.id)] };
    expect(rank(scores, display, 10, UNITS)[0].additionalColumns).toEqual([7, 70]);
    expect(rank(scores, { sortUnit: TIME.id, filteredUnits: [] }, 10, UNITS)[0].additionalColumns).toEqual([7, 1, 70]);
    expect(shownUnits(UNITS, display).map((u) => u.name)).toEqual(["points", "time"]);
  });

  it("a sort unit that is missing, empty or 0 is the game's first unit; a game without units ranks nothing", () => {
    for (const sortUnit of [undefined, "", 0, "0"]) expect(sortUnitOf(UNITS, { sortUnit })).toBe(POINTS.id);
    expect(sortUnitOf(UNITS, { sortUnit: "222" })).toBe(222);
    expect(rank([score("p1", POINTS, 1)], {}, 10, [])).toEqual([]);
  });

  it("builds rows without touching its inputs, and the same inputs give the same rows", () => {
    const scores = Object.freeze([score("p2", POINTS, 3), score("p1", POINTS, 4)]) as Score[];
    const a = rank(scores, { offset: 0 });
    expect(rank(scores, { offset: 0 })).toEqual(a);
    expect(scores.map((s) => s.player)).toEqual(["p2", "p1"]);
  });
});

describe("rowsShown", () => {
  it.each([
    [{ rows: 3 }, 10, 3],
    [{ rows: 0 }, 10, 10],
    [{}, 7, 7],
    [undefined, 10, 10],
  ])("%j with numberOfScores %d shows %d rows", (display, numberOfScores, expected) => {
    expect(rowsShown(display, numberOfScores)).toBe(expected);
  });
});
