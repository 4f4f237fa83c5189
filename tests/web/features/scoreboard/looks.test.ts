// Theme table, colour chains and media settings: how a game's stored design reads.
import { describe, expect, it } from "vitest";
import type { GameData } from "../../../../web/data";
import { slideColors, tableColors } from "../../../../web/features/scoreboard/colors";
import { framePadding, logoPosition, mediaSettings } from "../../../../web/features/scoreboard/media";
import { themeById, themeTable } from "../../../../web/ui/themeTable";
import { gameRecord } from "./fixtures";

const game = (data: GameData) => gameRecord(data);

describe("themeTable", () => {
  it("finds only its own entries", () => {
    expect(themeById("cyTerminal")?.path).toBe("cy-terminal.css");
    expect(themeById("neoNavigator")?.path).toBe("neo-navigator/neo-navigator.css");
    for (const id of ["default", "", undefined, null, "constructor", "toString", "__proto__", "hasOwnProperty"]) {
      expect(themeById(id)).toBeUndefined();
    }
  });

  it("is read-only", () => {
    expect(Object.isFrozen(themeTable)).toBe(true);
    expect(Object.isFrozen(themeTable.cyTerminal.colors)).toBe(true);
  });
});

describe("tableColors", () => {
  it("cyTerminal with no game colours: theme accents, game black frame", () => {
    expect(tableColors(game({ theme: "cyTerminal" }))).toEqual({
      frameBackground: "black",
      frameText: "white",
      headerText: "#00ff9f",
      headerBackground: "#1f2230",
      nameText: "#ff6ac1",
      valueText: "#ff6ac1",
      evenRow: "#20232c",
      oddRow: "#181a23",
    });
  });

  it("the theme's frame colours show only where the game stores an empty text", () => {
    const c = tableColors(game({ theme: "cyTerminal", colors: { background: "", text: "" } }));
    expect([c.frameBackground, c.frameText]).toEqual(["#0f111a", "#cfd8dc"]);
  });

  it("follows each chain to the first set colour", () => {
    const own = tableColors(game({ theme: "cyTerminal", colors: { fontHeader: "#111", fontPlayer: "", secondary: "#222", tableAlt: "#333" } }));
    expect([own.headerText, own.nameText, own.valueText, own.evenRow]).toEqual(["#111", "#222", "#222", "#333"]);
    // No theme and no accents: the game's text colour; no row colours at all.
    const plain = tableColors(game({ theme: "default" }));
    expect([plain.headerText, plain.nameText, plain.headerBackground, plain.evenRow, plain.oddRow]).toEqual([
      "white",
      "white",
      "transparent",
      "transparent",
      "transparent",
    ]);
    // Nothing set anywhere: the frame takes no colour.
    expect(tableColors(game({ colors: { background: "", text: "" } })).frameBackground).toBeUndefined();
  });

  it("a slide reads the game's two colours alone; an empty text gives none", () => {
    expect(slideColors(game({ theme: "cyTerminal" }))).toEqual({ background: "black", text: "white" });
    expect(slideColors(game({ colors: { background: "", text: "#abc" } }))).toEqual({ background: undefined, text: "#abc" });
  });
});

describe("logoPosition", () => {
  it.each([
    ["top right", 10, 10, "100% 10%"],
    ["bottom left", 5, 0, "5% 100%"],
    ["center", 10, 20, "60% 70%"],
    ["center", 60, -70, "110% -20%"], // "center" alone is not clamped
    ["center top", 0, 0, "50% 0%"],
    ["right bottom", 50, 50, "100% 100%"], // clamped
    ["top", undefined, undefined, "50% 0%"],
    ["nowhere", 0, 0, "50% 50%"],
    [null, 0, 0, "50% 50%"],
  ])("%j with offsets %j, %j gives %s", (position, h, v, expected) => {
    expect(logoPosition(position, h, v)).toBe(expected);
  });
});

describe("mediaSettings", () => {
  it("missing and null take the defaults; a stored 0 stays 0", () => {
    expect(mediaSettings({})).toEqual({ backgroundOpacity: 100, logoOpacity: 100, logoScale: 25, logoPosition: "50% 50%" });
    expect(mediaSettings({ backgroundImageOpacity: null, logoImageScale: null })).toMatchObject({ backgroundOpacity: 100, logoScale: 25 });
    expect(mediaSettings({ backgroundImageOpacity: 0, logoImageOpacity: 0, logoImageScale: 0 })).toMatchObject({
      backgroundOpacity: 0,
      logoOpacity: 0,
      logoScale: 0,
    });
    expect(mediaSettings({ logoImageOpacity: "40" }).logoOpacity).toBe(40);
  });

  it("padding reads the Layout tab's texts as numbers", () => {
    expect(framePadding(game({ placement: { paddingFrame: { top: "5", bottom: " 2 ", left: "3.5" } } }))).toEqual({
      paddingTop: "5vh",
      paddingBottom: "2vh",
      paddingLeft: "3.5vw",
      paddingRight: undefined,
    });
    expect(framePadding(game({}))).toEqual({ paddingTop: undefined, paddingBottom: undefined, paddingLeft: undefined, paddingRight: undefined });
  });
});
