import { describe, expect, it } from "vitest";
import type { GameUnit } from "../../../../web/data";
import { savedNotice } from "../../../../web/features/score-entry/savedNotice";

const units: GameUnit[] = [
  { id: 1, name: "points", type: "score" },
  { id: 2, name: "lap time", type: "time" },
  { id: 3, name: "bonus", type: "flag" },
];
const record = (unit_id: number, unit_type: string, datum: number) => ({ unit_id, unit_type, datum, player: "p", game: "g" });

describe("savedNotice", () => {
  it.each([
    [[record(1, "score", 120)], { name: "Ada", snowflake: "p" }, "Saved 120 points for Ada"],
    [[record(2, "time", 90)], { name: "Ada", snowflake: "p" }, "Saved lap time 1:30 for Ada"],
    [[record(2, "time", 3723)], { name: "Ada", snowflake: "p" }, "Saved lap time 1:02:03 for Ada"],
    [[record(1, "score", -5), record(3, "flag", 1)], { name: "Bo", snowflake: "p" }, "Saved -5 points and bonus yes for Bo"],
    [[record(2, "time", 5), record(1, "score", 7), record(3, "flag", 0)], { name: "Cy", snowflake: "p" }, "Saved lap time 0:05, 7 points, and bonus no for Cy"],
    [[record(1, "score", 1)], { name: "", snowflake: "42" }, "Saved 1 points for #42"],
  ])("%j for %j", (records, player, text) => {
    expect(savedNotice(records, units, player)).toBe(text);
  });
});
