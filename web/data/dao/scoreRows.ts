import type { Score } from "../types";

/** The columns of scores in table order: the order of every select list of the table. */
export const SCORE_COLUMNS = ["id", "snowflake", "player", "game", "unit_id", "unit_type", "datum", "created_at", "updated_at"] as const;

/**
 * The record of a row given as its values in select-list order, from `offset` on. Scores have
 * no JSON columns, so this is the query builder's mapping without its per-column machinery,
 * which costs ten times as much on a list of 100,000 rows.
 */
export function scoreFromRow(row: readonly unknown[], offset = 0): Score {
  return {
    id: row[offset] as number,
    snowflake: row[offset + 1] as string,
    player: row[offset + 2] as string,
    game: row[offset + 3] as string,
    unit_id: row[offset + 4] as number,
    unit_type: row[offset + 5] as string,
    datum: row[offset + 6] as number,
    created_at: row[offset + 7] as string | null,
    updated_at: row[offset + 8] as string | null,
  };
}
