import { describe, expect, it } from "vitest";
import {
  WEDGE_CODE_LENGTH,
  WEDGE_IDLE_MS,
  WEDGE_MAX_GAP_MS,
  WEDGE_MIN_GAP_MS,
  initialWedgeState,
  wedgeKey,
  type WedgeState,
} from "../../../web/ui/useKeyboardWedge";

// One step of a scripted keyboard: the key, and the milliseconds since the key before it.
type Step = [key: string, gap: number];

/** Keys of one text, `gap` ms apart, the first `lead` ms after whatever came before. */
function burst(text: string, gap = 10, lead = 1000): Step[] {
  return [...text].map((ch, i) => [ch, i === 0 ? lead : gap] as Step);
}

/** Drives the reader on a fake clock; answers every code it released, in order. */
function run(steps: Step[], armed: boolean | ((i: number) => boolean) = true, start?: WedgeState) {
  let state = start ?? initialWedgeState(0);
  let now = state.lastKeyAt;
  const codes: string[] = [];
  steps.forEach(([key, gap], i) => {
    now += gap;
    const before = state.code;
    state = wedgeKey(state, key, now, typeof armed === "function" ? armed(i) : armed);
    if (state.code !== "" && state.code !== before) codes.push(state.code);
  });
  return { codes, state };
}

describe("keyboard-wedge reader constants", () => {
  it("has the reader's timing and length", () => {
    expect([WEDGE_IDLE_MS, WEDGE_MIN_GAP_MS, WEDGE_MAX_GAP_MS, WEDGE_CODE_LENGTH]).toEqual([300, 3, 30, 8]);
  });
});

describe("wedgeKey", () => {
  const enter: Step = ["Enter", 10];

  it.each<[string, Step[], string[]]>([
    ["eight hex characters, then Enter", [...burst("a1b2c3d4"), enter], ["a1b2c3d4"]],
    ["upper-case hex", [...burst("DEADBEEF"), enter], ["DEADBEEF"]],
    ["0x prefix counted among the eight", [...burst("0x12abCD"), enter], ["0x12abCD"]],
    ["0X prefix", [...burst("0X00ff00"), enter], ["0X00ff00"]],
    [
      "gaps at both ends of the range",
      [
        ["1", 1000],
        ["2", 3],
        ["3", 30],
        ["4", 3],
        ["5", 30],
        ["6", 3],
        ["7", 30],
        ["8", 3],
        ["Enter", 30],
      ],
      ["12345678"],
    ],
    ["a first key exactly the idle time after the last", [...burst("a1b2c3d4", 10, 300), enter], ["a1b2c3d4"]],
    ["any next key releases a full burst, whatever its gap", [...burst("a1b2c3d4"), ["x", 120]], ["a1b2c3d4"]],
    ["one gap of 40 ms", [["a", 1000], ["1", 10], ["b", 10], ["2", 40], ["c", 10], ["3", 10], ["d", 10], ["4", 10], enter], []],
    ["one gap of 31 ms", [["a", 1000], ["1", 31], ["b", 10], ["2", 10], ["c", 10], ["3", 10], ["d", 10], ["4", 10], enter], []],
    ["too fast: 2 ms apart", [...burst("a1b2c3d4", 2), ["Enter", 2]], []],
    ["seven characters and Enter", [...burst("a1b2c3d"), enter], []],
    ["nine characters and Enter", [...burst("a1b2c3d4e"), enter], []],
    ["sixteen characters: not two codes", [...burst("a1b2c3d4a1b2c3d4"), enter], []],
    ["not hexadecimal", [...burst("a1b2c3dz"), enter], []],
    ["an x past the prefix", [...burst("0x0x0x0x"), enter], []],
    ["a named key inside the burst", [["a", 1000], ["1", 10], ["Shift", 10], ["B", 10], ["2", 10], ["c", 10], ["3", 10], ["d", 10], ["4", 10], enter], []],
    ["a named key before the first character", [["Shift", 1000], ...burst("a1b2c3d4", 10, 10), enter], []],
    ["lead of 100 ms: first key is not a burst start", [...burst("a1b2c3d4", 10, 100), enter], []],
    ["lead of 299 ms", [...burst("a1b2c3d4", 10, 299), enter], []],
  ])("%s", (_name, steps, expected) => {
    expect(run(steps).codes).toEqual(expected);
  });

  it("lets a stray key before a scan neither join it nor spoil it", () => {
    const steps: Step[] = [["z", 1000], ...burst("a1b2c3d4", 10, 500), enter, ...burst("0x99aa00", 10, 2000), enter];
    expect(run(steps).codes).toEqual(["a1b2c3d4", "0x99aa00"]);
  });

  it("recovers on the next idle gap after a spoiled burst", () => {
    const steps: Step[] = [...burst("a1b2c3d"), enter, ...burst("a1b2c3d4e"), enter, ...burst("a1b2c3d4", 10, 400), enter];
    expect(run(steps).codes).toEqual(["a1b2c3d4"]);
  });

  it("keeps the code until an idle gap or a key of a burst, then clears it", () => {
    const { state } = run([...burst("a1b2c3d4"), enter]);
    expect(state.code).toBe("a1b2c3d4");
    // A slow key (31..299 ms) leaves it; an idle key or a burst key clears it.
    expect(wedgeKey(state, "q", state.lastKeyAt + 100, true).code).toBe("a1b2c3d4");
    expect(wedgeKey(state, "q", state.lastKeyAt + 300, true).code).toBe("");
    expect(wedgeKey(state, "q", state.lastKeyAt + 10, true).code).toBe("");
  });

  it("releases a full burst on an idle key and opens a new burst with that key", () => {
    const { codes, state } = run([...burst("a1b2c3d4"), ["f", 500], ...burst("0123456", 10, 10), enter]);
    expect(codes).toEqual(["a1b2c3d4", "f0123456"]);
    expect(state.buffer).toBe("");
  });

  describe("unarmed", () => {
    it("collects nothing and releases nothing", () => {
      const { codes, state } = run([...burst("a1b2c3d4"), enter], false);
      expect(codes).toEqual([]);
      expect(state.buffer).toBe("");
    });

    it("does not take up a burst that was armed halfway through", () => {
      expect(run([...burst("a1b2c3d4"), enter], (i) => i >= 2).codes).toEqual([]);
    });

    it("still clears the code after an idle gap, and only then", () => {
      const { state } = run([...burst("a1b2c3d4"), enter]);
      expect(wedgeKey(state, "q", state.lastKeyAt + 10, false).code).toBe("a1b2c3d4");
      expect(wedgeKey(state, "q", state.lastKeyAt + 100, false).code).toBe("a1b2c3d4");
      expect(wedgeKey(state, "q", state.lastKeyAt + 300, false).code).toBe("");
    });
  });

  it("counts the first gap from the moment the reader appeared", () => {
    // Mounted at 0; a burst starting at 100 ms has no idle lead.
    expect(run([...burst("a1b2c3d4", 10, 100), enter], true, initialWedgeState(0)).codes).toEqual([]);
    expect(run([...burst("a1b2c3d4", 10, 300), enter], true, initialWedgeState(0)).codes).toEqual(["a1b2c3d4"]);
  });
});
