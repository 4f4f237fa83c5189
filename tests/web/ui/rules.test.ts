import { describe, expect, it } from "vitest";
import type { Player } from "../../../web/data";
import { withLetterSeparators } from "../../../web/features/players/letters";
import { matchesPlayerSearch } from "../../../web/ui/playerSearch";
import { badgeColorClasses, rosterColorClass } from "../../../web/ui/rosterColor";
import { allowedPlayersSummary } from "../../../web/features/rosters/rosterSummary";
import { getRecordType, toTitleCase } from "../../../web/ui/records";

const player = (id: number, name: string, snowflake: string, data: Player["data"] = {}): Player => ({
  id,
  name,
  snowflake,
  data,
  created_at: null,
  updated_at: null,
});

describe("matchesPlayerSearch", () => {
  const abbey = player(1, "Abbey", "7000");
  const tagged = player(2, "Zed", "7001", { alternateIds: { badge: "0xAB12CD" } });
  const keyed = player(3, "Mo", "7002", { alternateIds: { TAB: "1" } });
  const numbered = player(112, "Pat", "9990");
  const snow = player(5, "Lee", "4198412");
  const odd = player(6, "Kim", "7003", { alternateIds: "not an object" } as unknown as Player["data"]);
  const none = player(7, "Noa", "7004", null);

  it.each([
    ["", [abbey, tagged, keyed, numbered, snow, odd, none]],
    ["ab", [abbey, tagged, keyed]],
    ["AB", [abbey, tagged, keyed]],
    ["12", [tagged, numbered, snow]],
    ["zed", [tagged]],
    ["nothing", []],
  ])("search %j", (text, expected) => {
    const all = [abbey, tagged, keyed, numbered, snow, odd, none];
    expect(all.filter((p) => matchesPlayerSearch(p, text))).toEqual(expected);
  });

  it("compares alternate id values written as text", () => {
    const p = player(8, "Al", "7005", { alternateIds: { pin: 4242 as unknown as string } });
    expect(matchesPlayerSearch(p, "424")).toBe(true);
  });
});

describe("rosterColorClass", () => {
  it.each([
    ["", "bg-blue-500/50"], // sum 0
    ["d", "bg-blue-500/50"], // 100 -> 0 -> index 1
    ["A", "bg-green-500/50"], // 65 -> 5 -> index 6
    ["Everyone", "bg-green-500/50"], // 845
    ["\t", "bg-slate-500/50"], // 9 -> index 10
    // U+1F600 counts with its first UTF-16 unit 0xD83D = 55357 -> 7 -> teal
    ["\u{1F600}", "bg-teal-500/50"],
  ])("%j gives %s", (text, cls) => {
    expect(rosterColorClass(text)).toBe(cls);
  });

  it("never answers red", () => {
    for (let code = 0; code < 2000; code++) {
      expect(rosterColorClass(String.fromCharCode(code) + "x")).not.toBe(badgeColorClasses.red);
    }
  });

  it("names every colour class in full", () => {
    expect(Object.keys(badgeColorClasses)).toHaveLength(22);
    for (const [name, cls] of Object.entries(badgeColorClasses)) expect(cls).toBe(`bg-${name}-500/50`);
  });
});

describe("toTitleCase", () => {
  it.each([
    ["hELLO wORLD", "Hello World"],
    ["x-RAY", "X-ray"],
    ["", ""],
    [undefined, ""],
    [null, ""],
    ["  two\tWORDS  ", "  Two\tWords  "],
    ["3RD place", "3rd Place"],
    ["_abc DEF", "_abc Def"],
    ["(hELLO)", "(Hello)"],
  ])("%j -> %j", (text, out) => {
    expect(toTitleCase(text as string | undefined)).toBe(out);
  });
});

describe("getRecordType", () => {
  it.each([
    [undefined, "null"],
    [null, "null"],
    [{ name: "x", roster: null }, "game"],
    [{ name: "x", roster: "123" }, "game"],
    [{ name: "x", data: {} }, "player"],
    [{}, "player"],
    [{ allow: [] }, "roster"],
    [{ roster: null, allow: null }, "roster"],
  ])("%j is a %s", (record, kind) => {
    expect(getRecordType(record)).toBe(kind);
  });
});

describe("letter separators", () => {
  const letters = (names: string[]) =>
    withLetterSeparators(names.map((n, i) => player(i + 1, n, String(i + 1)))).map((p) => p.data.newLetter);

  it("starts the letters again for the lower-case run after Z", () => {
    expect(letters(["Abbey", "Adam", "Zed", "alice", "anna"])).toEqual(["A", null, "Z", "A", null]);
  });

  it("treats a first empty name like no letter and a non-BMP first character whole", () => {
    expect(letters(["", "\u{1F600}x", "\u{1F600}y", "b"])).toEqual([null, "\u{1F600}", null, "B"]);
  });

  it("keeps the player's other data and leaves the store record untouched", () => {
    const stored = player(1, "Zed", "9", { bio: "hi" });
    const [shown] = withLetterSeparators([stored]);
    expect(shown.data).toEqual({ bio: "hi", newLetter: "Z" });
    expect(stored.data).toEqual({ bio: "hi" });
    expect(withLetterSeparators([player(2, "Q", "8", null)])[0].data).toEqual({ newLetter: "Q" });
  });
});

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
    expect(allowedPlayersSummary(allow as string[] | null, players)).toBe(text);
  });
});

