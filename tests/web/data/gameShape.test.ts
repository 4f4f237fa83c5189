import { describe, expect, it } from "vitest";
import { gameDataProblems, gameDisplays, gameUnits, tooDeepPaths, withoutTooDeep, withReadableUnits, type Game, type GameUnit } from "../../../web/data";

const deep = (levels: number): unknown => {
  let value: unknown = 1;
  for (let i = 0; i < levels; i++) value = [value];
  return value;
};
const depthOf = (value: unknown): number => {
  let depth = 0;
  for (let at = value; Array.isArray(at); at = at[0]) depth++;
  return depth;
};

describe("reading a stored design of any shape", () => {
  it.each([
    ["a sound design", { theme: "", mechanics: { units: [{ id: 1, name: "p", type: "score" }] }, displays: [{ title: "T" }] }, []],
    ["nothing stored", null, []],
    ["a design that is a number", 5, ["data: The stored design is a number, not a set of settings."]],
    ["JSON text that does not parse", "{oops", ["data: The stored design is text that does not read as one."]],
    ["JSON text of a sound design", '{"displays":[]}', []],
    [
      "members of the wrong types",
      { theme: 3, colors: "red", fonts: [1], media: null, placement: 7, mechanics: "m", displays: { a: 1 } },
      [
        "theme: The stored theme is a number, not a theme name.",
        "colors: The stored colours are text, not a set of settings.",
        "fonts: The stored fonts are a list, not a set of settings.",
        "media: The stored media settings are empty (null), not a set of settings.",
        "placement: The stored placement is a number, not a set of settings.",
        "mechanics: The stored mechanics are text, not a set of settings.",
        "displays: The stored displays are an object, not a list.",
      ],
    ],
    [
      "lists holding other things",
      { mechanics: { units: [null, { id: 1 }, "x"] }, displays: [{}, 5] },
      ["units: 2 of the stored units are not units (empty (null) and text).", "displays: 1 of the stored displays is not a display (a number)."],
    ],
    [
      "values nested too deep, each told once where it leaves the design",
      { displays: [{ title: "T", deep: deep(5000) }], extra: { a: deep(2000) }, mechanics: { units: [{ id: 1, d: deep(1500) }] } },
      [
        'displays.0.deep: The stored value "deep" of display 1 is nested more than 1,000 levels deep.',
        'extra: The stored value "extra" is nested more than 1,000 levels deep.',
        'mechanics.units.0.d: The stored value "d" of unit 1 is nested more than 1,000 levels deep.',
      ],
    ],
  ])("%s", (_case, data, expected) => {
    expect(
      gameDataProblems(data)
        .map((p) => `${p.part}: ${p.message}`)
        .sort(),
    ).toEqual([...expected].sort());
  });

  it("finds a value nested 1,000,000 levels deep without running out of stack, and leaves it out of a copy", () => {
    const data = { displays: [{ title: "T", deep: deep(1_000_000), kept: [[1]] }], theme: "x" };
    expect(tooDeepPaths(data)).toHaveLength(1);
    const saved = withoutTooDeep(data);
    expect(saved).toEqual({ displays: [{ title: "T", kept: [[1]] }], theme: "x" });
    expect(data.displays[0].deep).toBeDefined();
    expect(saved.displays[0].kept).toBe(data.displays[0].kept);
    const list = { displays: [deep(3000)] };
    const cut = withoutTooDeep(list);
    expect(depthOf(cut.displays[0])).toBeLessThan(1000);
    expect(withoutTooDeep(data.displays[0].kept)).toBe(data.displays[0].kept);
  });

  it("gives readers sound units and displays, the stored lists themselves when they are sound", () => {
    const units: GameUnit[] = [{ id: 1, name: "p", type: "score" }];
    expect(gameUnits({ mechanics: { units } })).toBe(units);
    expect(gameUnits({ mechanics: { units: "p" } })).toEqual([]);
    expect(gameUnits({ mechanics: "m" })).toEqual([]);
    expect(gameUnits({ mechanics: { units: [null, { id: "12", name: 7, type: null }, { id: 3, name: "t", type: "time" }] } })).toEqual([
      { id: 12, name: "7", type: "score" },
      { id: 3, name: "t", type: "time" },
    ]);
    expect(gameDisplays({ displays: "High" })).toEqual([]);
    expect(gameDisplays(null)).toEqual([]);
    const game = { id: 1, snowflake: "1", name: "g", description: "", roster: null, created_at: null, updated_at: null } as Game;
    expect(withReadableUnits({ ...game, data: { mechanics: { units } } }).data?.mechanics?.units).toBe(units);
    expect(withReadableUnits({ ...game, data: { mechanics: { units: {} as never }, theme: "t" } }).data).toEqual({ mechanics: { units: [] }, theme: "t" });
  });
});
