// Which colour each part of a table or slide takes: the game's own colours first (over the
// defaults black and white), then its theme's. A colour is "set" when it is a non-empty text.
import type { Game } from "../../data";
import { themeById, type ThemeColors } from "../../ui/themeTable";

type ColorKey = keyof ThemeColors;
type ColorSet = Partial<Record<ColorKey, unknown>>;

export interface TableColors {
  frameBackground?: string;
  frameText?: string;
  headerText?: string;
  headerBackground: string;
  nameText?: string;
  valueText?: string;
  /** Rows at positions 0, 2, 4 ... */
  evenRow: string;
  /** Rows at positions 1, 3, 5 ... */
  oddRow: string;
}

const isSet = (v: unknown): v is string => typeof v === "string" && v !== "";

/** The first colour of the chain that is set, each link a (set, key) pair. */
function firstSet(chain: Array<[ColorSet, ColorKey]>): string | undefined {
  for (const [set, key] of chain) {
    const v = set[key];
    if (isSet(v)) return v;
  }
  return undefined;
}

/** The game's colours: "black" and "white" unless the game sets those keys, even to "". */
export function gameColors(game: Game | undefined): ColorSet {
  return { background: "black", text: "white", ...(game?.data?.colors ?? {}) };
}

export function themeColors(game: Game | undefined): ColorSet {
  return themeById(game?.data?.theme)?.colors ?? {};
}

export function tableColors(game: Game | undefined): TableColors {
  const g = gameColors(game);
  const t = themeColors(game);
  const textChain = (own: ColorKey, accent: ColorKey) =>
    firstSet([
      [g, own],
      [t, own],
      [g, accent],
      [t, accent],
      [g, "text"],
      [t, "text"],
    ]);
  return {
    frameBackground: firstSet([
      [g, "background"],
      [t, "background"],
    ]),
    frameText: firstSet([
      [g, "text"],
      [t, "text"],
    ]),
    headerText: textChain("fontHeader", "primary"),
    headerBackground:
      firstSet([
        [g, "tableHeader"],
        [t, "tableHeader"],
      ]) ?? "transparent",
    nameText: textChain("fontPlayer", "secondary"),
    valueText: textChain("fontScore", "secondary"),
    evenRow:
      firstSet([
        [g, "tableAlt"],
        [t, "tableAlt"],
      ]) ?? "transparent",
    oddRow:
      firstSet([
        [g, "tableRow"],
        [t, "tableRow"],
      ]) ?? "transparent",
  };
}

/**
 * A slide's two colours: the game's background and text, "black" and "white" when its colours
 * lack the key. A key stored as "" gives no colour at all (what is behind shows through).
 */
export function slideColors(game: Game | undefined): { background?: string; text?: string } {
  const g = gameColors(game);
  return {
    background: isSet(g.background) ? g.background : undefined,
    text: isSet(g.text) ? g.text : undefined,
  };
}
