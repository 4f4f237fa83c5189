import { describe, expect, it } from "vitest";
import { allowedPlayersSummary } from "../../../../web/features/rosters/rosterSummary";
import { player } from "../../support/records";

describe("allowed-players summary", () => {
  const players = ["Ann", "Bo", "Cy", "Di", "Ed", "Flo", "Gus"].map((n, i) => player(i, n, `s${i}`));

  it.each([
    [null, "Everyone"],
    [[], "Everyone"],
    [["s0", "s1"], "Ann, Bo"],
    [["s0", "gone"], "Ann, gone"],
    [["s0", "s1", "s2", "s3", "s4"], "Ann, Bo, Cy, Di, Ed"],
    [["s0", "s1", "s2", "s3", "s4", "s5", "s6"], "Ann, Bo, Cy, Di, Ed and 2 more..."],
  ])("%j -> %j", (allow, text) => {
    expect(allowedPlayersSummary(allow, players)).toBe(text);
  });
});
