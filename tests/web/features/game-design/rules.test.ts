import { describe, expect, it } from "vitest";
import { parseColor, reportedColor } from "../../../../web/features/game-design/colorText";
import { pendingRemovals } from "../../../../web/features/game-design/ImageBox";
import { withoutRemovedUnits } from "../../../../web/features/game-design/FormGameMechanics";
import { setByPath } from "../../../../web/features/game-design/setByPath";
import { shownColor } from "../../../../web/features/game-design/styleChoices";

describe("setByPath", () => {
  it.each([
    ["a plain path makes the levels on the way", {}, "data.colors.text", "#fff", { data: { colors: { text: "#fff" } } }],
    ["a level that holds no object is replaced", { data: { colors: "red" } }, "data.colors.text", "#fff", { data: { colors: { text: "#fff" } } }],
    ["a list is kept", { data: { colors: [1] } }, "data.colors.text", "#fff", { data: { colors: { text: "#fff" } } }],
    ["an indexed item of a missing list", {}, "data.displays[2].rows", "7", { data: { displays: [undefined, undefined, { rows: "7" }] } }],
    [
      "an indexed item of a list keeps its siblings and keys",
      { data: { displays: [{ title: "A" }, { title: "B", rows: 5 }] } },
      "data.displays[1].rows",
      "9",
      { data: { displays: [{ title: "A" }, { title: "B", rows: "9" }] } },
    ],
    ["a name that is not a list becomes one", { data: { displays: {} } }, "data.displays[0].title", "T", { data: { displays: [{ title: "T" }] } }],
    ["the last segment is a plain key even with brackets", {}, "data.x[0]", 1, { data: { "x[0]": 1 } }],
  ])("%s", (_case, target, path, value, expected) => {
    const out = setByPath(target, path, value);
    expect(out).toBe(target);
    expect(out).toEqual(expected);
  });
});

describe("colours", () => {
  it.each([
    ["#FFA500", { r: 255, g: 165, b: 0, a: 1 }],
    ["fa0", { r: 255, g: 170, b: 0, a: 1 }],
    ["#00000000", { r: 0, g: 0, b: 0, a: 0 }],
    ["transparent", { r: 0, g: 0, b: 0, a: 0 }],
    ["rgba(10, 20, 30, 0.5)", { r: 10, g: 20, b: 30, a: 0.5 }],
    ["rgb(300 0 0)", { r: 255, g: 0, b: 0, a: 1 }],
    ["", null],
    ["blue", null],
    ["#12345", null],
  ])("%j reads as %j", (text, rgba) => {
    expect(parseColor(text)).toEqual(rgba);
  });

  it.each([
    [{ r: 255, g: 165, b: 0, a: 1 }, "#ffa500"],
    [{ r: 255, g: 165, b: 0, a: 0 }, "#ffa500"],
    [{ r: 0, g: 0, b: 0, a: 0 }, "transparent"],
    [{ r: 0, g: 0, b: 0, a: 0.01 }, "#000000"],
    [{ r: 0.4, g: 254.6, b: 16, a: 1 }, "#00ff10"],
  ])("%j is reported as %s", (rgba, text) => {
    expect(reportedColor(rgba)).toBe(text);
  });

  it.each([
    ["the game's own colour", { background: "#123456" }, "cyTerminal", "#123456"],
    ["an empty colour counts as unset", { background: "" }, "cyTerminal", "#0f111a"],
    ["a theme without colours gives the fallback", {}, "neoNavigator", "#000000"],
    ["an unknown theme gives the fallback", {}, "constructor", "#000000"],
    ["no theme gives the fallback", undefined, "", "#000000"],
  ])("shown colour: %s", (_case, colors, theme, shown) => {
    expect(shownColor(colors, theme, "background", "#000000")).toBe(shown);
  });
});

describe("removing units from the displays", () => {
  const stored = [
    { id: 1, name: "points", type: "score" },
    { id: 2, name: "coins", type: "score" },
  ];
  it("drops the removed unit's id from sort units and filtered units, and nothing else", () => {
    const displays = [
      { title: "A", sortUnit: 2, filteredUnits: ["1", "2"] },
      { title: "B", sortUnit: "2", filteredUnits: ["2"] },
      { title: "C", sortUnit: 1, filteredUnits: ["9"] },
    ];
    expect(withoutRemovedUnits(displays, stored, [stored[0] as never])).toEqual([
      { title: "A", filteredUnits: ["1"] },
      { title: "B", filteredUnits: [] },
      { title: "C", sortUnit: 1, filteredUnits: ["9"] },
    ]);
  });
  it("leaves the list itself alone when no unit went", () => {
    const displays = [{ title: "A", sortUnit: 9 }];
    expect(withoutRemovedUnits(displays, stored, stored as never)).toBe(displays);
  });
});

describe("files to delete after a save", () => {
  it.each([
    ["a removed file", ["bg_1.png"], [""], ["bg_1.png"]],
    ["a data URL has no file", ["data:image/png;base64,AA"], [], []],
    ["a file still in use elsewhere stays", ["bg_1.png"], ["bg_1.png"], []],
    ["each file once", ["a.png", "a.png"], [], ["a.png"]],
  ])("%s", (_case, removed, used, expected) => {
    expect(pendingRemovals(removed, used)).toEqual(expected);
  });
});
