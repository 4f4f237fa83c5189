import { describe, expect, it } from "vitest";
import { isWellFormedTime, parseTimeToSeconds, withUnitValue } from "../../../../web/features/score-entry/scoreValues";

describe("parseTimeToSeconds", () => {
  it.each([
    ["1:02:03", 3723],
    ["90", 90],
    ["1:30", 90],
    ["1:75", 135],
    ["-5", -5],
    ["1.9", 1],
    [" 2: 05", 125],
    ["1:2:3:4", 0],
    ["abc", 0],
    ["", 0],
    ["1::2", 3602],
  ])("%j is %d seconds", (text, seconds) => {
    expect(parseTimeToSeconds(text)).toBe(seconds);
  });
});

describe("isWellFormedTime", () => {
  it.each(["1:02:03", "90", "1:30", "1:75", "-5", " 1 : 30 ", "0:0:0"])("accepts %j", (text) => {
    expect(isWellFormedTime(text)).toBe(true);
  });
  // Each of these would be read as a number it does not say: the rest of a piece is dropped.
  it.each(["abc", "1;30", "1::2", "1:2:3:4", "1.9", "1:30x", ":30", "", "  ", "1e3"])("refuses %j", (text) => {
    expect(isWellFormedTime(text)).toBe(false);
  });
});

describe("withUnitValue", () => {
  it("keeps the order keys were first touched, numeric keys included", () => {
    let values = withUnitValue([], "300", "a");
    values = withUnitValue(values, "20", "b");
    values = withUnitValue(values, "300", "c");
    expect(values).toEqual([
      ["300", "c"],
      ["20", "b"],
    ]);
  });
});
