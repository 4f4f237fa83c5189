// Record shapes shared by every page. Rows come back from the database with one key per
// column in table order; JSON columns arrive parsed.

export type UnitType = "score" | "flag" | "time";
export type DisplayCategory = "table" | "slide";
export type SortDirection = "descending" | "ascending";

/** One counted unit of a game. `id` is a snowflake converted to a number. */
export interface GameUnit {
  id: number;
  name: string;
  type: UnitType;
}

/** One launchable display of a game (a high-score table or a Markdown slide). */
export interface GameDisplay {
  title?: string;
  rows?: number;
  offset?: number;
  direction?: SortDirection;
  /** A unit id; older records may hold it as text. */
  sortUnit?: number | string;
  category?: DisplayCategory;
  /** Unit ids as text, in the order they were added; empty means every unit. */
  filteredUnits?: string[];
  showAvatars?: boolean;
  showSubHeaders?: boolean;
  titleImage?: string | null;
  backgroundImage?: string;
  backgroundVideo?: string | null;
  markdown?: string;
  [key: string]: unknown;
}

export interface PaddingFrame {
  top?: string;
  bottom?: string;
  left?: string;
  right?: string;
}

/** games.data. Every key is optional for readers: stored games predate most of them. */
export interface GameData {
  theme?: string;
  colors?: Record<string, string>;
  fonts?: Record<string, string>;
  media?: Record<string, unknown>;
  placement?: { paddingFrame?: PaddingFrame; [key: string]: unknown };
  mechanics?: { units?: GameUnit[]; [key: string]: unknown };
  displays?: GameDisplay[];
  [key: string]: unknown;
}

/** players.data. */
export interface PlayerData {
  bio?: string;
  avatarImage?: string;
  /** Id name to id value, in the order the entries were added. */
  alternateIds?: Record<string, string>;
  [key: string]: unknown;
}

export interface Game {
  id: number;
  snowflake: string;
  name: string;
  description: string | null;
  data: GameData | null;
  /** Snowflake of the roster that limits the game; null lets everyone play. */
  roster: string | null;
  created_at: string | null;
  updated_at: string | null;
}

export interface Player {
  id: number;
  snowflake: string;
  name: string;
  data: PlayerData | null;
  created_at: string | null;
  updated_at: string | null;
}

export interface Roster {
  id: number;
  snowflake: string;
  name: string;
  description: string | null;
  /** Player snowflakes. */
  allow: string[] | null;
  deny: string[] | null;
  opt_in: string[] | null;
  opt_out: string[] | null;
  created_at: string | null;
  updated_at: string | null;
}

export interface Score {
  id: number;
  snowflake: string;
  /** The player's snowflake. */
  player: string;
  /** The game's snowflake. */
  game: string;
  unit_id: number;
  unit_type: string;
  datum: number;
  created_at: string | null;
  updated_at: string | null;
}

/** Payload of "score-updated". */
export interface ScoreUpdatedEvent {
  score: Score;
  gameId: string;
  sourceWindowId: string;
}

export type ExpView = "home" | "players" | "rosters" | "game" | "player" | "roster";
export type ExpSubView = "main" | "styles" | "media" | "layout" | "mechanics" | "displayConfig";
export type ExpModal =
  | "none"
  | "newGame"
  | "editGame"
  | "deleteGame"
  | "newPlayer"
  | "editPlayer"
  | "deletePlayer"
  | "newRoster"
  | "editRoster"
  | "deleteRoster"
  | "capturePhoto"
  | "manageAlternateIds"
  | "displayTable";

/** Nothing, or exactly one selected record. */
export type SelectedRecord =
  | Record<string, never>
  | { game: Game; player?: never; roster?: never }
  | { player: Player; game?: never; roster?: never }
  | { roster: Roster; game?: never; player?: never };

export interface ExperienceState {
  view: ExpView;
  subView: ExpSubView;
  modal: ExpModal;
  selected: SelectedRecord;
  /** Index of a display in the selected game's displays. */
  subSelected: number | null;
}

declare global {
  interface Window {
    /** Made the first time this page saves a score; tells a listener its own events apart. */
    __plexadromeWindowId?: string;
  }
}
