import { describe, expect, it } from "vitest";
import { playerSchema } from "../../../../web/features/players/playerSchema";
import { shown } from "../../support/formChecks";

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
