import { describe, expect, it } from "vitest";
import { wordGameCheck } from "../../../../web/features/games/gameChecks";
import { gameSchema } from "../../../../web/features/games/gameSchema";
import { shown } from "../../support/formChecks";

const table = { category: "table", filteredUnits: [] };

describe("game schema", () => {
  const fields = ["name", "description"];
  const game = (data: unknown, extra: object = {}) => ({ name: "Quiz Night", description: "", roster: null, data, ...extra });

  it.each<[string, unknown, Record<string, string> | null]>([
    [
      "a new game's defaults",
      game({
        theme: "default",
        mechanics: { units: [{ name: "points", type: "score", id: 1.5e18 }] },
        displays: [{ title: "High Scores", rows: 5, ...table }],
      }),
      null,
    ],
    [
      "configured display: ascending, numeric sortUnit",
      game({ displays: [{ ...table, direction: "ascending", sortUnit: 123, offset: 2, titleImage: null }] }),
      null,
    ],
    ["sortUnit as text", game({ displays: [{ ...table, sortUnit: "123" }] }), null],
    [
      "keys the schema does not name",
      game({ displays: [{ ...table, category: "slide", markdown: "# Hi", showAvatars: true }], colors: { background: "#000", glow: "#fff" }, extra: 1 }),
      null,
    ],
    ["no data at all", { name: "Quiz", description: "" }, null],
    ["media nulls", game({ media: { backgroundImage: null, logoImageOpacity: null, logoImageScale: 0 } }), null],
    ["roster as a snowflake", game({}, { roster: "31" }), null],
    ["display without category", game({ displays: [{ filteredUnits: [] }] }), { name: "Display 1: the kind is missing (table or slide)." }],
    ["display without filteredUnits", game({ displays: [table, { category: "table" }] }), { name: "Display 2: the list of units to show is missing." }],
    ["unit without id", game({ mechanics: { units: [{ name: "points", type: "score" }] } }), { name: 'Unit 1 "points": the id is missing.' }],
    ["roster as a number", game({}, { roster: 31 }), { name: "The chosen roster is not valid: choose the roster again." }],
    ["short name and a broken display: the name's own message", { ...game({ displays: [{}] }), name: "Qz" }, { name: "Please supply a game name." }],
    ["description not text", game({}, { description: null }), { description: "Expected string, received null" }],
  ])("%s", (_n, value, expected) => {
    expect(shown(gameSchema, value, fields, (issue) => wordGameCheck(issue, value as Record<string, unknown>))).toEqual(expected);
  });

  // The form shows one message under the name for every hidden field: which display, unit or tab,
  // and what is wrong, never the checker's path.
  it.each<[string, unknown, string]>([
    ["kind missing, by title", { displays: [{ title: "High Scores", filteredUnits: [] }] }, 'Display 1 "High Scores": the kind is missing (table or slide).'],
    [
      "kind not a choice",
      { displays: [table, { ...table, title: "Finals", category: "chart" }] },
      'Display 2 "Finals": the kind must be table or slide, not "chart".',
    ],
    [
      "a long title is cut",
      { displays: [{ title: "x".repeat(60), filteredUnits: [] }] },
      `Display 1 "${"x".repeat(39)}…": the kind is missing (table or slide).`,
    ],
    ["a blank title is left out", { displays: [{ ...table, title: "  ", rows: "5" }] }, "Display 1: the number of rows must be a number."],
    ["one of the units to show", { displays: [{ ...table, filteredUnits: ["1", 7] }] }, "Display 1: entry 2 of the list of units to show must be text."],
    ["direction", { displays: [{ ...table, direction: "up" }] }, 'Display 1: the direction must be descending or ascending, not "up".'],
    ["sort unit", { displays: [{ ...table, sortUnit: true }] }, "Display 1: the sort unit must be a number or text."],
    ["header image", { displays: [{ ...table, titleImage: 3 }] }, "Display 1: the header image must be text."],
    ["a display that is no object", { displays: [table, null] }, "Display 2 cannot be read."],
    ["the list of displays", { displays: "x" }, "The list of displays cannot be read."],
    [
      "a unit's type, by name",
      {
        mechanics: {
          units: [
            { name: "points", type: "score", id: 1 },
            { name: "flags", id: 2 },
          ],
        },
      },
      'Unit 2 "flags": the type is missing.',
    ],
    ["a unit without a name", { mechanics: { units: [{ type: "score", id: 1 }] } }, "Unit 1: the name is missing."],
    ["the list of units", { mechanics: { units: {} } }, "The list of units cannot be read."],
    ["mechanics", { mechanics: 1 }, "Mechanics: the unit settings cannot be read."],
    ["theme", { theme: 3 }, "Styles: the theme must be text."],
    ["a colour", { colors: { tableHeader: 5 } }, "Styles: the table header colour must be text."],
    ["fonts", { fonts: "big" }, "Styles: the fonts cannot be read."],
    ["a media value", { media: { logoImageScale: "big" } }, "Media: the logo image scale must be a number."],
    ["padding", { placement: { paddingFrame: { top: 4 } } }, "Layout: the top padding must be text."],
    ["the whole design", "x", "The game's design settings cannot be read."],
  ])("a hidden check in words: %s", (_n, data, expected) => {
    const value = game(data);
    expect(shown(gameSchema, value, fields, (issue) => wordGameCheck(issue, value))).toEqual({ name: expected });
  });

  it("judges without reducing: the parsed value keeps every key", () => {
    const value = game({ displays: [{ ...table, markdown: "x" }], future: { a: 1 } }, { created_at: "t" });
    expect(gameSchema.parse(value)).toEqual(value);
  });
});
