import { describe, expect, it } from "vitest";
import { logView } from "../../../web/lib/logView";

const deep = (levels: number) => {
  let value: unknown = 1;
  for (let i = 0; i < levels; i++) value = [value];
  return value;
};
const manyKeys = (n: number) => Object.fromEntries(Array.from({ length: n }, (_, i) => [`k${i}`, i]));
const size = (value: unknown) => JSON.stringify(value).length;

describe("logView", () => {
  it("leaves a small record as it is, in a copy", () => {
    const record = { id: 1, name: "Quiz", data: { displays: [{ title: "Top", rows: 5 }], theme: "" }, roster: null };
    const view = logView(record);
    expect(view).toEqual(record);
    expect(view).not.toBe(record);
  });

  it.each([
    ["a list of a million numbers", Array.from({ length: 1_000_000 }, (_, i) => i)],
    ["a text of ten million characters", "x".repeat(10_000_000)],
    ["an object of 200,000 keys", manyKeys(200_000)],
    ["a value nested 100,000 levels deep", deep(100_000)],
    ["a game holding all of them", { data: { extra: Array.from({ length: 100_000 }, () => manyKeys(10)), title: "t".repeat(1e6), deep: deep(50_000) } }],
  ])("%s comes out small", (_case, value) => {
    expect(size(logView(value))).toBeLessThan(20_000);
  });

  it("says what it leaves out", () => {
    expect(logView(Array.from({ length: 25 }, (_, i) => i))).toEqual([...Array.from({ length: 20 }, (_, i) => i), "… 5 more"]);
    expect(logView("y".repeat(300))).toBe(`${"y".repeat(200)}… (300 characters)`);
    expect(logView(deep(10))).toEqual([[[[[[[["[list of 1]"]]]]]]]]);
    expect(JSON.stringify(logView(Array.from({ length: 100 }, () => manyKeys(100))))).toMatch(/more keys/);
    expect(Object.keys(logView(manyKeys(30)) as object)).toHaveLength(21);
  });
});
