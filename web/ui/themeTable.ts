// The themes a game can wear: a style sheet under /themes/ and, for some, the colours the
// table falls back to where the game sets none.

export interface ThemeColors {
  background?: string;
  text?: string;
  primary?: string;
  secondary?: string;
  tertiary?: string;
  tableHeader?: string;
  tableRow?: string;
  tableAlt?: string;
  fontHeader?: string;
  fontPlayer?: string;
  fontScore?: string;
}

export interface ThemeFonts {
  header?: string;
  player?: string;
  score?: string;
}

export interface ThemeDefinition {
  /** Style sheet path under /themes/. */
  readonly path: string;
  /** The label of the styles form's theme choice. */
  readonly label: string;
  readonly colors?: Readonly<ThemeColors>;
  /** Carried for the styles form; no component applies them. */
  readonly fonts?: Readonly<ThemeFonts>;
}

const terminalMono = "Courier New, Courier, monospace";

export const themeTable: Readonly<Record<string, ThemeDefinition>> = Object.freeze({
  cyTerminal: Object.freeze({
    path: "cy-terminal.css",
    label: "CyTerminal",
    colors: Object.freeze({
      background: "#0f111a",
      text: "#cfd8dc",
      primary: "#00ff9f",
      secondary: "#ff6ac1",
      tertiary: "#ffaa00",
      tableHeader: "#1f2230",
      tableRow: "#181a23",
      tableAlt: "#20232c",
    }),
    fonts: Object.freeze({ header: terminalMono, player: terminalMono, score: terminalMono }),
  }),
  neoNavigator: Object.freeze({
    path: "neo-navigator/neo-navigator.css",
    label: "Neo Navigator",
  }),
});

/**
 * The theme stored under `id`, or none. Only the table's own entries count: a stored id such
 * as "constructor" or "toString" must not find the object's inherited members.
 */
export function themeById(id: string | null | undefined): ThemeDefinition | undefined {
  if (!id || !Object.hasOwn(themeTable, id)) return undefined;
  return themeTable[id];
}
