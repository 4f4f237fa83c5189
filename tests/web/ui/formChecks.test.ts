import { describe, expect, it } from "vitest";
import type { ZodTypeAny } from "zod";
import {
  deleteSchema,
  errorMapFromFailure,
  errorMapFromIssues,
  gameSchema,
  playerSchema,
  rosterEditSchema,
  rosterNewSchema,
} from "../../../web/ui/formChecks";

/** What the form would show: the error map of one check, or null when it passes. */
function shown(schema: ZodTypeAny, value: unknown, fields: string[]) {
  const result = schema.safeParse(value);
  return result.success ? null : errorMapFromIssues(result.error.issues, fields);
}

const table = { category: "table", filteredUnits: [] };

describe("player schema", () => {
  it.each<[string, unknown, Record<string, string> | null]>([
    ["Al", { name: "Al" }, { name: "Please supply a player name." }],
    ["empty name", { name: "" }, { name: "Please supply a player name." }],
    ["three blanks (not trimmed)", { name: "   " }, null],
    ["Ada", { name: "Ada" }, null],
    ["one astral character is two UTF-16 units", { name: "😀" }, { name: "Please supply a player name." }],
    ["astral character and a letter: three units", { name: "😀a" }, null],
    ["missing name", {}, { name: "Required" }],
  ])("%s", (_n, value, expected) => {
    expect(shown(playerSchema, value, ["name"])).toEqual(expected);
  });
});

describe("roster schemas", () => {
  const fields = ["name", "description"];
  it.each<[string, ZodTypeAny, unknown, Record<string, string> | null]>([
    ["new: valid", rosterNewSchema, { name: "Team", description: "" }, null],
    ["new: short name", rosterNewSchema, { name: "T", description: "" }, { name: "Please supply a roster name." }],
    ["new: description required", rosterNewSchema, { name: "Team" }, { description: "Required" }],
    ["new: allow is not checked", rosterNewSchema, { name: "Team", description: "", allow: "x" }, null],
    ["edit: valid", rosterEditSchema, { name: "Team", description: "", allow: ["1"], deny: [] }, null],
    ["edit: missing deny shows under the name", rosterEditSchema, { name: "Team", description: "", allow: [] }, { name: "deny: Required" }],
    [
      "edit: a name message wins over a hidden field",
      rosterEditSchema,
      { name: "T", description: "", allow: [1], deny: [] },
      { name: "Please supply a roster name." },
    ],
  ])("%s", (_n, schema, value, expected) => {
    expect(shown(schema, value, fields)).toEqual(expected);
  });
});

describe("game schema", () => {
  const fields = ["name", "description"];
  const game = (data: unknown, extra: object = {}) => ({ name: "Quiz Night", description: "", roster: null, data, ...extra });

  it.each<[string, unknown, Record<string, string> | null]>([
    ["a new game's defaults", game({ theme: "default", mechanics: { units: [{ name: "points", type: "score", id: 1.5e18 }] }, displays: [{ title: "High Scores", rows: 5, ...table }] }), null],
    ["configured display: ascending, numeric sortUnit", game({ displays: [{ ...table, direction: "ascending", sortUnit: 123, offset: 2, titleImage: null }] }), null],
    ["sortUnit as text", game({ displays: [{ ...table, sortUnit: "123" }] }), null],
    ["keys the schema does not name", game({ displays: [{ ...table, category: "slide", markdown: "# Hi", showAvatars: true }], colors: { background: "#000", glow: "#fff" }, extra: 1 }), null],
    ["no data at all", { name: "Quiz", description: "" }, null],
    ["media nulls", game({ media: { backgroundImage: null, logoImageOpacity: null, logoImageScale: 0 } }), null],
    ["roster as a snowflake", game({}, { roster: "31" }), null],
    ["display without category", game({ displays: [{ filteredUnits: [] }] }), { name: "data.displays.0.category: Required" }],
    ["display without filteredUnits", game({ displays: [table, { category: "table" }] }), { name: "data.displays.1.filteredUnits: Required" }],
    ["filteredUnits as numbers", game({ displays: [{ category: "table", filteredUnits: [7] }] }), { name: "data.displays.0.filteredUnits.0: Expected string, received number" }],
    ["unknown direction", game({ displays: [{ ...table, direction: "up" }] }), { name: "data.displays.0.direction: Invalid enum value. Expected 'descending' | 'ascending', received 'up'" }],
    ["unit without id", game({ mechanics: { units: [{ name: "points", type: "score" }] } }), { name: "data.mechanics.units.0.id: Required" }],
    ["roster as a number", game({}, { roster: 31 }), { name: "roster: Expected string, received number" }],
    ["short name and a broken display: the name's own message", { ...game({ displays: [{}] }), name: "Qz" }, { name: "Please supply a game name." }],
    ["description not text", game({}, { description: null }), { description: "Expected string, received null" }],
  ])("%s", (_n, value, expected) => {
    expect(shown(gameSchema, value, fields)).toEqual(expected);
  });

  it("judges without reducing: the parsed value keeps every key", () => {
    const value = game({ displays: [{ ...table, markdown: "x" }], future: { a: 1 } }, { created_at: "t" });
    expect(gameSchema.parse(value)).toEqual(value);
  });
});

describe("delete schema", () => {
  it.each<[string, string | undefined, string, Record<string, string> | null]>([
    ["exact name", "Quiz Night", "Quiz Night", null],
    ["other case", "Quiz Night", "quiz night", { name: 'Invalid literal value, expected "Quiz Night"' }],
    ["trailing blank", "Quiz Night", "Quiz Night ", { name: 'Invalid literal value, expected "Quiz Night"' }],
    ["name with quotes is written as JSON", 'Say "hi"\\', "x", { name: 'Invalid literal value, expected "Say \\"hi\\"\\\\"' }],
    ["no record: the anyway text", undefined, "DELETE ME ANYWAY", null],
    ["no record: anything else", undefined, "", { name: 'Invalid literal value, expected "DELETE ME ANYWAY"' }],
  ])("%s", (_n, expected, typed, result) => {
    expect(shown(deleteSchema(expected), { name: typed }, ["name"])).toEqual(result);
  });
});

describe("error maps", () => {
  it("files each check under its path's first element, a later one replacing an earlier", () => {
    const issues = [
      { code: "custom", path: ["name"], message: "first" },
      { code: "custom", path: ["description"], message: "desc" },
      { code: "custom", path: ["name", 0], message: "second" },
    ] as const;
    expect(errorMapFromIssues(issues as never, ["name", "description"])).toEqual({ name: "second", description: "desc" });
  });

  it("reports the last hidden failure under the name when the name has none", () => {
    const issues = [
      { code: "custom", path: ["data", "a"], message: "one" },
      { code: "custom", path: ["allow"], message: "two" },
      { code: "custom", path: [], message: "whole record" },
    ];
    expect(errorMapFromIssues(issues as never, ["name"])).toEqual({ name: "whole record" });
    expect(errorMapFromIssues(issues.slice(0, 2) as never, ["name"])).toEqual({ name: "allow: two" });
  });

  it.each<[string, unknown, Record<string, string>]>([
    ["an Error's message", new Error("Failed to create game - boom"), { name: "Failed to create game - boom" }],
    ["a plain text", "boom", { name: "boom" }],
    ["an Error without a message", new Error(""), { name: "Failed to process game" }],
    ["nothing", undefined, { name: "Failed to process game" }],
    ["an object with a message", { message: "m" }, { name: "m" }],
  ])("a failure other than a check: %s", (_n, failure, expected) => {
    expect(errorMapFromFailure(failure, "Failed to process game")).toEqual(expected);
  });
});
