// The kept ranking against buildDisplayRows, the reference: over seeded random runs of rows
// appended and taken out in place, lists replaced, and displays and units changed, every display
// shows exactly the rows the reference builds from the list as it stands.
import { describe, expect, test } from "vitest";
import { appendRows, dropLast, removeWhere } from "../../../../web/data/stores/scoreListChanges";
import type { GameDisplay, GameUnit, Score } from "../../../../web/data";
import { KeptRanking, rankingPlan, rowTime, sharedRanking } from "../../../../web/features/scoreboard/keptRanking";
import { buildDisplayRows, timeValue } from "../../../../web/features/scoreboard/ranking";
import { random } from "../../support/random";

type Rnd = ReturnType<typeof random>;

const PLAYERS = ["p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"];
const names = new Map(PLAYERS.slice(0, 6).map((p, i) => [p, i === 5 ? "" : `Player ${i}`]));
const UNIT_IDS = [101, 102, 103, 104];
// Values as stored and as odd rows carry them: ties, negatives, text, nothing a number reads.
const DATA: unknown[] = [0, 1, 5, 5, 10, 10, 50, -3, 1e9, "7", "x", null, Number.NaN, -0, Infinity];
// Creation times: SQLite's form (often the same second), ISO forms, none, text no date reads.
const sqlTime = (s: number) => new Date(Date.UTC(2025, 0, 1) + s * 1000).toISOString().slice(0, 19).replace("T", " ");
// SQLite's form of dates that engines read apart (no such day, hour 24, a year below 1000), and leap days.
const ODD_SQL_TIMES = [
  "2025-02-30 10:00:00",
  "2025-01-01 24:00:00",
  "0999-12-31 23:59:59",
  "2024-02-29 12:00:00",
  "1900-02-29 12:00:00",
  "2025-13-01 00:00:00",
];
function createdAt(rnd: Rnd, clock: number): string | null {
  const r = rnd.below(20);
  if (r === 0) return null;
  if (r === 1) return rnd.chance(0.3) ? "not a time" : rnd.pick(ODD_SQL_TIMES);
  if (r === 2) return new Date(Date.UTC(2025, 0, 1) + clock * 1000).toISOString();
  // Mostly forward, sometimes back: list order and creation time need not agree.
  return sqlTime(r === 3 ? clock - rnd.below(50) : clock);
}

let nextId = 1;
function row(rnd: Rnd, clock: number): Score {
  const id = nextId++;
  const unit = rnd.pick(UNIT_IDS);
  return {
    id,
    snowflake: `s${id}`,
    player: rnd.pick(PLAYERS),
    game: "g",
    unit_id: (rnd.chance(0.1) ? String(unit) : unit) as number,
    unit_type: "score",
    datum: rnd.pick(DATA) as number,
    created_at: createdAt(rnd, clock),
    updated_at: null,
  };
}

function randomUnits(rnd: Rnd): GameUnit[] {
  const units = UNIT_IDS.filter(() => rnd.chance(0.7)).map((id) => ({ id, name: `u${id}`, type: "score" as const }));
  // A unit listed twice, or one whose id is stored as text.
  if (units.length && rnd.chance(0.1)) units.push({ ...units[0] });
  if (units.length && rnd.chance(0.1)) units[0] = { ...units[0], id: String(units[0].id) as never };
  return units;
}

function randomDisplay(rnd: Rnd): GameDisplay | undefined {
  if (rnd.chance(0.05)) return undefined;
  const display: GameDisplay = {};
  const sort = rnd.below(6);
  if (sort === 1) display.sortUnit = rnd.pick(UNIT_IDS);
  if (sort === 2) display.sortUnit = String(rnd.pick(UNIT_IDS));
  if (sort === 3) display.sortUnit = 0;
  if (sort === 4) display.sortUnit = 999; // a unit the game does not have
  if (rnd.chance(0.5)) display.direction = rnd.chance(0.5) ? "ascending" : "descending";
  if (rnd.chance(0.6))
    display.filteredUnits = UNIT_IDS.filter(() => rnd.chance(0.5))
      .map(String)
      .concat(rnd.chance(0.1) ? ["555"] : []);
  if (rnd.chance(0.4)) display.offset = rnd.pick([0, 1, 2, 5, "1", -1, 2.5] as number[]);
  return display;
}

interface Shown {
  units: GameUnit[];
  display: GameDisplay | undefined;
  rows: number;
}

/** What a table shows now: from the page's shared ranking, and from the reference. */
function compare(game: string, list: readonly Score[], shown: Shown, where: string) {
  const plan = rankingPlan(shown.units, shown.display);
  const expected = buildDisplayRows({ scores: list, units: shown.units, display: shown.display, playerNames: names, rows: shown.rows });
  let actual: unknown = [];
  if (plan && shown.rows > 0) {
    const ranking = sharedRanking(game, plan);
    ranking.follow(list);
    actual = ranking.rows(shown.units, shown.display, names, shown.rows);
  }
  expect(actual, where).toEqual(expected);
}

async function randomRun(seed: number, steps: number) {
  const rnd = random(seed);
  const game = `game-${seed}`;
  let list: Score[] = [];
  let clock = 0;
  const tables: Shown[] = Array.from({ length: 3 }, () => ({ units: randomUnits(rnd), display: randomDisplay(rnd), rows: 1 + rnd.below(6) }));
  for (let step = 0; step < steps; step++) {
    const kind = rnd.below(20);
    if (kind < 11) {
      // Scores arrive, one or a burst, as a sync appends them.
      clock += rnd.below(3);
      appendRows(
        list,
        Array.from({ length: rnd.chance(0.2) ? 1 + rnd.below(6) : 1 }, () => row(rnd, clock)),
      );
    } else if (kind < 14) {
      if (list.length) {
        const gone = new Set(Array.from({ length: 1 + rnd.below(3) }, () => rnd.pick(list).id));
        removeWhere(list, (s) => gone.has(s.id));
      }
    } else if (kind === 14) {
      // All of one unit's scores cleared, as the mechanics tab does.
      const unit = rnd.pick(UNIT_IDS);
      removeWhere(list, (s) => Number(s.unit_id) === unit);
    } else if (kind === 15) {
      dropLast(list, Math.min(list.length, rnd.below(3)));
    } else if (kind === 16) {
      // A full read, or rows placed further up: another array.
      list = list.slice();
      if (list.length && rnd.chance(0.5)) list.splice(rnd.below(list.length), 0, row(rnd, clock - 100));
      if (list.length && rnd.chance(0.3)) list[rnd.below(list.length)] = { ...rnd.pick(list), id: nextId++, datum: rnd.pick(DATA) as number };
    } else if (kind === 17) {
      tables[rnd.below(tables.length)].display = randomDisplay(rnd);
    } else if (kind === 18) {
      tables[rnd.below(tables.length)].units = randomUnits(rnd);
    } else {
      tables[rnd.below(tables.length)].rows = rnd.below(8);
    }
    // Not every table looks at every step: some catch up over several changes at once.
    tables.forEach((t, i) => {
      if (i === 0 || rnd.chance(0.5)) compare(game, list, t, `seed ${seed}, step ${step}, table ${i}`);
    });
  }
  tables.forEach((t, i) => compare(game, list, t, `seed ${seed}, end, table ${i}`));
}

// RANKING_SEEDS=1,2,3 replays chosen seeds (a failure names its seed and step).
describe("the kept ranking equals buildDisplayRows", () => {
  test.each((process.env.RANKING_SEEDS ?? "1,2,3,4,5,6,7,8,9,10,11,12").split(",").map(Number))("seed %i", (seed) => randomRun(seed, 400));
});

describe("what the kept ranking works out again", () => {
  const UNITS: GameUnit[] = [
    { id: 101, name: "points", type: "score" },
    { id: 102, name: "flags", type: "flag" },
  ];
  let id = 1_000_000;
  const at = (player: string, unit: number, datum: number, second: number): Score => ({
    id: id++,
    snowflake: `k${id}`,
    player,
    game: "k",
    unit_id: unit,
    unit_type: "score",
    datum,
    created_at: sqlTime(second),
    updated_at: null,
  });
  const rows = (ranking: KeptRanking, list: Score[], display: GameDisplay = {}) => {
    ranking.follow(list);
    return ranking.rows(UNITS, display, names, 10).map((r) => [r.snowflake, ...r.additionalColumns]);
  };
  function started() {
    const list = [at("p0", 101, 50, 1), at("p1", 101, 80, 2), at("p1", 101, 20, 3), at("p0", 102, 1, 4), at("p0", 102, 0, 5)];
    const ranking = new KeptRanking(rankingPlan(UNITS, {})!);
    expect(rows(ranking, list)).toEqual([
      ["p1", 80, undefined],
      ["p0", 50, 0],
    ]);
    expect(ranking.rebuilds).toBe(1);
    return { list, ranking };
  }

  test("appended rows are ranked as they come: a new best, a new player, a newer latest value", () => {
    const { list, ranking } = started();
    appendRows(list, [at("p0", 101, 90, 6)]);
    expect(rows(ranking, list)).toEqual([
      ["p0", 90, 0],
      ["p1", 80, undefined],
    ]);
    appendRows(list, [at("p2", 101, 80, 7), at("p1", 102, 1, 8), at("p0", 102, 1, 8)]);
    // Equal to p1's 80, but later: below it.
    expect(rows(ranking, list)).toEqual([
      ["p0", 90, 1],
      ["p1", 80, 1],
      ["p2", 80, undefined],
    ]);
    expect(ranking.rebuilds).toBe(1);
  });

  test.each([
    ["a row that is no one's best nor latest", 2, 1],
    ["a player's best", 1, 2],
    ["a player's shown latest value", 4, 2],
  ])("taking out %s: rebuilt %i time(s) in all", (_name, index, rebuilds) => {
    const { list, ranking } = started();
    const gone = list[index].id;
    removeWhere(list, (s) => s.id === gone);
    expect(rows(ranking, list)).toEqual(
      buildDisplayRows({ scores: list, units: UNITS, display: {}, playerNames: names, rows: 10 }).map((r) => [r.snowflake, ...r.additionalColumns]),
    );
    expect(ranking.rebuilds).toBe(rebuilds);
  });

  test("another array (a full read), or changes too far back to follow, are worked out again", () => {
    const { list, ranking } = started();
    const read = list.slice();
    expect(rows(ranking, read)).toEqual([
      ["p1", 80, undefined],
      ["p0", 50, 0],
    ]);
    expect(ranking.rebuilds).toBe(2);
    for (let i = 0; i < 100; i++) appendRows(read, [at("p3", 102, i, 10 + i)]);
    rows(ranking, read);
    expect(ranking.rebuilds).toBe(3);
  });

  test("displays that rank alike share one ranking; offset and rows only choose the rows shown", () => {
    const a = rankingPlan(UNITS, { offset: 1, rows: 3, title: "A" })!;
    const b = rankingPlan([...UNITS], { filteredUnits: [], rows: 7 })!;
    expect(sharedRanking("shared", a)).toBe(sharedRanking("shared", b));
    expect(sharedRanking("shared", a)).not.toBe(sharedRanking("other", a));
    expect(sharedRanking("shared", rankingPlan(UNITS, { direction: "ascending" })!)).not.toBe(sharedRanking("shared", a));
    expect(rankingPlan([], {})).toBeUndefined();
  });
});

describe("row times read from their digits", () => {
  test.each([
    ...ODD_SQL_TIMES,
    "2025-03-01 10:00:00",
    "2000-02-29 00:00:00",
    "2025-1-01 00:00:00",
    "2025-01-01T00:00:00Z",
    "2025-01-01 00:00:60",
    "abcd-01-01 00:00:00",
  ])("%s", (text) => {
    expect(rowTime(text)).toBe(timeValue(text));
  });
  test("every second of a span of years", () => {
    const rnd = random(99);
    for (let i = 0; i < 20000; i++) {
      const text = sqlTime(rnd.below(400 * 366 * 86400) - 200 * 366 * 86400);
      expect(rowTime(text), text).toBe(timeValue(text));
    }
  });
});
