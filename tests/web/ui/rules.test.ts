import { describe, expect, it } from "vitest";
import type { Player } from "../../../web/data";
import { matchesPlayerSearch } from "../../../web/ui/playerSearch";
import { badgeColorClasses, rosterColorClass } from "../../../web/ui/rosterColor";
import { getRecordType, toTitleCase } from "../../../web/ui/records";
import { player } from "../support/records";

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
    expect(toTitleCase(text)).toBe(out);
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
