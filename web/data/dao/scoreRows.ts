import type { Score } from "../types";

/** The columns of scores in table order: the order of every select list of the table. */
export const SCORE_COLUMNS = [
  "id", "snowflake", "player", "game", "unit_id", "unit_type", "datum", "created_at", "updated_at",
] as const;

type Same = (value: unknown) => unknown;

/**
 * One copy of each text it is given, for the rows of one read: a game's rows repeat their
 * player's and their game's snowflake, and a page may keep every row the game ever had.
 */
export function sharedTexts(): Same {
  const held = new Map<string, string>();
  return (value) => {
    if (typeof value !== "string") return value;
    const kept = held.get(value);
    if (kept !== undefined) return kept;
    held.set(value, value);
    return value;
  };
}

const asIs: Same = (value) => value;

/**
 * The record of a row given as its values in select-list order, from `offset` on. Scores have
 * no JSON columns, so this is the query builder's mapping without its per-column machinery,
 * which costs ten times as much on a list of 100,000 rows. `same` shares the texts that repeat.
 */
export function scoreFromRow(row: readonly unknown[], offset = 0, same: Same = asIs): Score {
  const created = row[offset + 7] as string | null;
  const updated = row[offset + 8] as string | null;
  return {
    id: row[offset] as number,
    snowflake: row[offset + 1] as string,
    player: same(row[offset + 2]) as string,
    game: same(row[offset + 3]) as string,
    unit_id: row[offset + 4] as number,
    unit_type: same(row[offset + 5]) as string,
    datum: row[offset + 6] as number,
    created_at: created,
    // Rows are mostly never edited: the same text twice.
    updated_at: updated === created ? created : updated,
  };
}
