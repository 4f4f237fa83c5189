import { describe, expect, it } from "vitest";
import { gameSchema } from "../../../../web/features/games/gameSchema";
import { shown } from "../../support/formChecks";

const table = { category: "table", filteredUnits: [] };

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
