import { describe, expect, it } from "vitest";
import type { ZodTypeAny } from "zod";
import { rosterEditSchema, rosterNewSchema, wordRosterCheck } from "../../../../web/features/rosters/rosterSchemas";
import { shown } from "../../support/formChecks";

describe("roster schemas", () => {
  const fields = ["name", "description"];
  it.each<[string, ZodTypeAny, unknown, Record<string, string> | null]>([
    ["new: valid", rosterNewSchema, { name: "Team", description: "" }, null],
    ["new: short name", rosterNewSchema, { name: "T", description: "" }, { name: "Please supply a roster name." }],
    ["new: description required", rosterNewSchema, { name: "Team" }, { description: "Required" }],
    ["new: allow is not checked", rosterNewSchema, { name: "Team", description: "", allow: "x" }, null],
    ["edit: valid", rosterEditSchema, { name: "Team", description: "", allow: ["1"], deny: [] }, null],
    [
      "edit: missing deny shows under the name",
      rosterEditSchema,
      { name: "Team", description: "", allow: [] },
      { name: "Banned Players: the list is missing." },
    ],
    [
      "edit: an entry that is no snowflake",
      rosterEditSchema,
      { name: "Team", description: "", allow: ["1", 2], deny: [] },
      { name: "Participants: entry 2 must be text." },
    ],
    [
      "edit: a name message wins over a hidden field",
      rosterEditSchema,
      { name: "T", description: "", allow: [1], deny: [] },
      { name: "Please supply a roster name." },
    ],
  ])("%s", (_n, schema, value, expected) => {
    expect(shown(schema, value, fields, wordRosterCheck)).toEqual(expected);
  });
});
