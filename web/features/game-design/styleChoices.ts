// The choices and colour fields of the styles tab.
import type { Selection } from "../../ui/FormSelect";
import { themeById, type ThemeColors } from "../../ui/themeTable";

/** The theme choice that stores the empty text: the page's own look. */
export const NO_THEME = "none";

export const themeChoices: Selection[] = [
  { label: "None (Default)", value: NO_THEME },
  { label: "CyTerminal", value: "cyTerminal" },
  { label: "Neo Navigator", value: "neoNavigator" },
];

const families: Array<[string, string]> = [
  ["Eightgon", "monospace"],
  ["Excluded", "sans-serif"],
  ["Groutpix Flow Slab Serif", "serif"],
  ["Hacked", "monospace"],
  ["Martius", "serif"],
  ["Monument Valley 12", "sans-serif"],
  ["Moonhouse", "display"],
  ["Orbitronio", "sans-serif"],
  ["Pasti", "cursive"],
  ["Stardate 81316", "sci-fi"],
  ["Timeburner", "display"],
  ["Warriot Circle", "display"],
];

export const DEFAULT_FONT = "Arial, sans-serif";

/** Each value is used as it is as a CSS font-family list. */
export const fontChoices: Selection[] = [
  { label: "Default (Arial)", value: DEFAULT_FONT },
  ...families.map(([family, fallback]) => ({ label: family, value: `"${family}", ${fallback}` })),
];

export const fontFields = [
  { label: "Header Font", selectLabel: "Header Font", path: "data.fonts.header", key: "header" },
  { label: "Player Name Font", selectLabel: "Player Font", path: "data.fonts.player", key: "player" },
  { label: "Score Font", selectLabel: "Score Font", path: "data.fonts.score", key: "score" },
] as const;

export type ColorKey = keyof ThemeColors;
export type ColorSection = "Basic Colors" | "Table Colors" | "Font Colors";

export interface ColorField {
  section: ColorSection;
  key: ColorKey;
  label: string;
  /** What the text field, the swatch and the picker show when neither game nor theme sets the colour. */
  text: string;
  swatch: string;
  picker: string;
}

export const colorFields: readonly ColorField[] = [
  { section: "Basic Colors", key: "background", label: "Background Color", text: "#000000", swatch: "#000000", picker: "#000000" },
  { section: "Basic Colors", key: "text", label: "Text Color", text: "#ffffff", swatch: "#ffffff", picker: "#ffffff" },
  { section: "Basic Colors", key: "primary", label: "Primary Color", text: "", swatch: "transparent", picker: "" },
  { section: "Basic Colors", key: "secondary", label: "Secondary Color", text: "#000000", swatch: "", picker: "transparent" },
  { section: "Basic Colors", key: "tertiary", label: "Tertiary Color", text: "", swatch: "transparent", picker: "" },
  { section: "Table Colors", key: "tableHeader", label: "Table Header Color", text: "", swatch: "", picker: "transparent" },
  { section: "Table Colors", key: "tableRow", label: "Row Color", text: "", swatch: "transparent", picker: "" },
  { section: "Table Colors", key: "tableAlt", label: "Alternate Row Color", text: "", swatch: "transparent", picker: "" },
  { section: "Font Colors", key: "fontHeader", label: "Header Text Color", text: "", swatch: "", picker: "transparent" },
  { section: "Font Colors", key: "fontPlayer", label: "Player Name Color", text: "", swatch: "transparent", picker: "" },
  { section: "Font Colors", key: "fontScore", label: "Score Color", text: "", swatch: "transparent", picker: "" },
];

const isSet = (v: unknown): v is string => typeof v === "string" && v !== "";

/** The game's colour, else its theme's, else the fallback: an empty colour counts as unset. */
export function shownColor(colors: Record<string, unknown> | undefined, theme: unknown, key: ColorKey, fallback: string): string {
  const own = colors?.[key];
  if (isSet(own)) return own;
  const themed = themeById(typeof theme === "string" ? theme : undefined)?.colors?.[key];
  return isSet(themed) ? themed : fallback;
}

/** The theme choice shown for a stored theme: "none" for the empty text or none at all. */
export function themeChoiceOf(theme: unknown): string {
  // eslint-disable-next-line @typescript-eslint/no-base-to-string -- a stored value of any kind shows as its text
  return theme === undefined || theme === null || theme === "" ? NO_THEME : String(theme);
}

/** The theme saved for a choice. */
export function themeValueOf(choice: unknown): unknown {
  return choice === NO_THEME ? "" : choice;
}
