import { beforeEach, describe, expect, it, vi } from "vitest";
import type { GameUnit, Score } from "../../../../web/data";
import { createNewScore, type ScoreSubmit } from "../../../../web/features/score-entry/createNewScore";
import type { ScoreRecord } from "../../../../web/features/score-entry/scoreValues";
import { quietConsole, type ConsoleSpies } from "../../support/console";

const units: GameUnit[] = [
  { id: 11, name: "points", type: "score" },
  { id: 22, name: "lap time", type: "time" },
  { id: 33, name: "flags", type: "flag" },
  { id: 44, name: "bonus", type: "" as GameUnit["type"] },
];

let out: ConsoleSpies;
let saved: ScoreRecord[];
const stored = (record: ScoreRecord) => ({ ...record, id: saved.length, snowflake: `s${saved.length}` }) as unknown as Score;

beforeEach(() => {
  out = quietConsole();
  saved = [];
});

function submit(values: [string, string][], over: Partial<ScoreSubmit> = {}) {
  return createNewScore({
    values,
    player: "p1",
    game: "g1",
    units,
    createScore: vi.fn(async (record: ScoreRecord) => {
      saved.push(record);
      return stored(record);
    }),
    ...over,
  });
}

describe("createNewScore", () => {
  it("saves one score per filled value, in the order the values were touched, times in seconds", async () => {
    const result = await submit([
      ["22", "1:30"],
      ["11", "120"],
      ["33", "0"],
      ["44", ""],
    ]);
    const records = [
      { unit_id: 22, unit_type: "time", datum: 90, player: "p1", game: "g1" },
      { unit_id: 11, unit_type: "score", datum: 120, player: "p1", game: "g1" },
      { unit_id: 33, unit_type: "flag", datum: 0, player: "p1", game: "g1" },
    ];
    expect(result).toEqual({ ok: true, saved: ["22", "11", "33"], records });
    expect(saved).toEqual(records);
  });

  // Each submit below holds one good value beside the bad one: nothing at all may be saved.
  it.each([
    ["no value", [["11", ""]], {}, "Please enter a value for at least one unit"],
    ["no player", [["11", "5"]], { player: "" }, "Please select a player"],
    [
      "a unit no longer in the game",
      [
        ["11", "5"],
        ["99", "5"],
      ],
      {},
      "Unit with id 99 not found",
    ],
    [
      "a unit with the empty type",
      [
        ["11", "5"],
        ["44", "3"],
      ],
      {},
      "Unit type is required",
    ],
    ["the empty game", [["11", "5"]], { game: "" }, "Game ID is required"],
  ] as const)("refuses %s with its message and saves nothing", async (_, values, over, message) => {
    const result = await submit(
      values.map(([k, v]) => [k, v]),
      over,
    );
    expect(result).toEqual({ ok: false, error: message, saved: [] });
    expect(saved).toEqual([]);
    expect(out.errorTexts()).toEqual(["Error in createNewScore:"]);
  });

  const whole = "Please enter Points as a whole number";
  const range = "Please enter Points as a whole number from -9007199254740991 to 9007199254740991";
  const timeShape = "Please enter Lap Time as hh:mm:ss, mm:ss or seconds";
  const negative = "Lap Time cannot be negative";
  const tooLong = "Lap Time is too long to save: at most 9007199254740991 seconds";
  // Beside each bad value a good one of the other unit: a refusal saves neither.
  it.each([
    ["11", "   ", "Please enter a value for Points"],
    ["11", "12abc", whole],
    ["11", "abc", whole],
    ["11", "0x10", whole],
    ["11", "0X1f", whole],
    ["11", "0b11", whole],
    ["11", "0o7", whole],
    ["11", "0xfeed01", whole],
    ["11", "Infinity", whole],
    ["11", "12.5", whole],
    ["11", "1e-3", whole],
    ["11", "1e999", range],
    ["11", "1e20", range],
    ["11", "9007199254740992", range],
    ["11", "9007199254740993", range],
    ["11", "-9007199254740993", range],
    ["22", "", null],
    ["22", "  ", "Please enter a value for Lap Time"],
    ["22", "abc", timeShape],
    ["22", "0x10", timeShape],
    ["22", "1;30", timeShape],
    ["22", "1::2", timeShape],
    ["22", "1:2:3:4", timeShape],
    ["22", "1.5", timeShape],
    ["22", "-5", negative],
    ["22", "-1:30", negative],
    ["22", "0:-5", negative],
    ["22", "1:-5", negative],
    ["22", "-0:30", negative],
    ["22", "9007199254740992", tooLong],
    ["22", "99999999999999999999:00", tooLong],
    ["33", "0x1", "Please enter Flags as a whole number"],
  ])("unit %s, %j: %s", async (key, text, message) => {
    const other: [string, string] = key === "22" ? ["11", "5"] : ["22", "1:00"];
    const result = await submit([other, [key, text]]);
    if (message === null) {
      // An empty value is no value: the other one is saved alone.
      expect(result.ok).toBe(true);
      expect(saved).toHaveLength(1);
      return;
    }
    expect(result).toEqual({ ok: false, error: message, saved: [] });
    expect(saved).toEqual([]);
  });

  it.each([
    ["11", "9007199254740991", 9007199254740991],
    ["11", "-9007199254740991", -9007199254740991],
    ["11", " 120 ", 120],
    ["11", "+7", 7],
    ["11", "-40", -40],
    ["11", "12.0", 12],
    ["11", "1e3", 1000],
    ["11", "007", 7],
    ["22", "+1:30", 90],
    ["22", "0", 0],
    ["22", "9007199254740991", 9007199254740991],
    ["33", "1", 1],
  ])("unit %s, %j saves %d", async (key, text, datum) => {
    const result = await submit([[key, text]]);
    expect(result.ok).toBe(true);
    expect(saved.map((r) => r.datum)).toEqual([datum]);
  });

  it("after a database failure midway, names the scores that were saved so a retry leaves them out", async () => {
    const createScore = vi.fn(async (record: ScoreRecord) => {
      if (record.unit_id === 22) throw new Error("database is locked");
      saved.push(record);
      return stored(record);
    });
    const values: [string, string][] = [
      ["11", "7"],
      ["22", "0:42"],
      ["33", "1"],
    ];
    const result = await submit(values, { createScore });
    // The saves run at once: the one after the failure is saved all the same.
    expect(createScore).toHaveBeenCalledTimes(3);
    expect(result).toEqual({ ok: false, error: "database is locked", saved: ["11", "33"] });
  });

  it.each([
    ["a plain text", () => Promise.reject("error returned from database"), "Failed to process scores"],
    ["no saved score", () => Promise.resolve(null), "Failed to create one or more scores"],
  ])("a save that ends in %s fails the submit with %j", async (_, answer, message) => {
    const result = await submit([["11", "1"]], { createScore: answer });
    expect(result).toEqual({ ok: false, error: message, saved: [] });
  });
});
