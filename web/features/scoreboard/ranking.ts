// The ranking of a high-score table: pure functions of the stored records, so the table can
// recompute them only when one of their inputs changes.
import type { GameDisplay, GameUnit, Player, Score } from "../../data";

export const DELETED_PLAYER = "[Deleted Player]";
export const DEFAULT_TITLE = "High Scores";

/** One ranked player as the table shows it. */
export interface DisplayTableRow {
  /** The name shown: the player's name, or "[Deleted Player]". */
  player: string;
  /** The player's snowflake: avatars are looked up by it, so namesakes never share one. */
  snowflake: string;
  /** One value per shown unit, in the shown units' order; undefined when there is none. */
  additionalColumns: Array<number | undefined>;
}

export interface RankingInput {
  /** The game's scores, oldest first. */
  scores: readonly Score[];
  /** The game's units, in the game's order. */
  units: readonly GameUnit[];
  /** The chosen display, or none (every default then). */
  display: GameDisplay | undefined;
  /** Player snowflake to name, for every player the page knows. */
  playerNames: ReadonlyMap<string, string>;
  /** How many rows to build at most (the rows the table shows). */
  rows: number;
}

/** A stored value as a number: 0 when it reads as none. */
export const asNumber = (v: unknown): number => {
  const n = typeof v === "number" ? v : Number(v);
  return Number.isNaN(n) ? 0 : n;
};

/** The display at `index`, or none: only whole numbers find an entry. */
export function displayAt(displays: readonly GameDisplay[] | undefined, index: number): GameDisplay | undefined {
  if (!displays || !Number.isInteger(index) || index < 0) return undefined;
  return displays[index];
}

/** The display's sort unit, or the game's first unit when it names none (missing, "" or 0). */
export function sortUnitOf(units: readonly GameUnit[], display: GameDisplay | undefined): number | undefined {
  const own = display?.sortUnit;
  if (own !== undefined && own !== null && own !== "" && Number(own) !== 0) return Number(own);
  return units.length ? Number(units[0].id) : undefined;
}

/** The units shown as value columns: those in the display's filter, in the game's order; all when it is empty. */
export function shownUnits(units: readonly GameUnit[], display: GameDisplay | undefined): GameUnit[] {
  const filter = display?.filteredUnits;
  if (!filter || filter.length === 0) return [...units];
  const wanted = new Set(filter.map(String));
  return units.filter((u) => wanted.has(String(u.id)));
}

/** The rows a table shows: the display's `rows`, else `numberOfScores` (also for 0). */
export function rowsShown(display: GameDisplay | undefined, numberOfScores: number): number {
  const rows = asNumber(display?.rows);
  return Math.max(0, Math.floor(rows > 0 ? rows : numberOfScores));
}

// SQLite writes "YYYY-MM-DD HH:MM:SS" (UTC), which not every engine's Date.parse reads.
const SQL_TIME = /^(\d{4}-\d{2}-\d{2}) (\d{2}:\d{2}(:\d{2}(\.\d+)?)?)$/;
/** A score's created_at as a time, NaN when it reads as none. */
export function timeValue(text: string | null | undefined): number {
  if (!text) return Number.NaN;
  const m = SQL_TIME.exec(text);
  return Date.parse(m ? `${m[1]}T${m[2]}Z` : text);
}

/**
 * Ranks the players of a game for one display: each player's best score of the sort unit
 * (largest first, or smallest for "ascending"; on equal values the earlier score ranks
 * first), after the display's offset, at most `rows` of them. The sort unit's column shows
 * that best value, the one the row is ranked by; every other column shows the player's most
 * recent score of its unit.
 */
export function buildDisplayRows({ scores, units, display, playerNames, rows }: RankingInput): DisplayTableRow[] {
  const sortUnit = sortUnitOf(units, display);
  if (sortUnit === undefined || rows <= 0) return [];
  const ascending = display?.direction === "ascending";
  const better = (a: number, b: number) => (ascending ? a < b : a > b);

  // One pass keeps each player's best: the first of the stable sorted order.
  const best = new Map<string, { datum: number; index: number }>();
  for (let i = 0; i < scores.length; i++) {
    const s = scores[i];
    // Rows hold numbers; Number() only for the odd text, this loop runs over every score.
    if (s.unit_id !== sortUnit && Number(s.unit_id) !== sortUnit) continue;
    const raw = s.datum;
    const datum = typeof raw === "number" && raw === raw ? raw : asNumber(raw);
    const held = best.get(s.player);
    if (held === undefined || better(datum, held.datum)) best.set(s.player, { datum, index: i });
  }
  const ranked = [...best].sort(([, a], [, b]) => (a.datum === b.datum ? a.index - b.index : better(a.datum, b.datum) ? -1 : 1));

  const offset = Math.max(0, Math.floor(asNumber(display?.offset)));
  const chosen = ranked.slice(offset, offset + rows);
  const columns = shownUnits(units, display);

  const result: DisplayTableRow[] = chosen.map(([snowflake, { datum }]) => ({
    player: playerNames.get(snowflake) || DELETED_PLAYER,
    snowflake,
    additionalColumns: columns.map((u) => (Number(u.id) === sortUnit ? datum : undefined)),
  }));

  // Most recent score per (shown player, other shown unit), only for the rows shown.
  const rowOf = new Map(result.map((r, i) => [r.snowflake, i]));
  const columnOf = new Map<number, number>();
  columns.forEach((u, i) => {
    if (Number(u.id) !== sortUnit) columnOf.set(Number(u.id), i);
  });
  if (columnOf.size === 0 || rowOf.size === 0) return result;
  const latest = new Map<string, number>();
  for (const s of scores) {
    const r = rowOf.get(s.player);
    if (r === undefined) continue;
    const c = columnOf.get(typeof s.unit_id === "number" ? s.unit_id : Number(s.unit_id));
    if (c === undefined) continue;
    const key = `${r}:${c}`;
    const parsed = timeValue(s.created_at);
    const t = Number.isNaN(parsed) ? -Infinity : parsed;
    const held = latest.get(key);
    if (held === undefined || t > held) {
      latest.set(key, t);
      result[r].additionalColumns[c] = asNumber(s.datum);
    }
  }
  return result;
}

/** Player snowflake to name, for the ranking's lookups. */
export function playerNameIndex(players: readonly Player[]): Map<string, string> {
  const names = new Map<string, string>();
  for (const p of players) if (!names.has(p.snowflake)) names.set(p.snowflake, p.name);
  return names;
}
