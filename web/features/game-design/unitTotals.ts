// How many scores each unit of a game has, from the score store's list of the game (which holds
// every row of the game, kept current by reading only what changed). Counted once per list:
// the store hands out the same array until something changed, so redraws cost nothing and a new
// score costs one pass over the list, as the list's own update does.
import { useMemo } from "react";
import { useScoreStore, type Score } from "../../data";

const countsOf = new WeakMap<readonly Score[], ReadonlyMap<number, number>>();

/** Unit id to its number of rows in the list. */
export function unitCounts(list: readonly Score[]): ReadonlyMap<number, number> {
  let counts = countsOf.get(list);
  if (!counts) {
    const tally = new Map<number, number>();
    for (const score of list) {
      const unit = Number(score.unit_id);
      tally.set(unit, (tally.get(unit) ?? 0) + 1);
    }
    counts = tally;
    countsOf.set(list, counts);
  }
  return counts;
}

/**
 * The counts of the selected game's units, or undefined while the game's list is not loaded:
 * until then no unit may be taken for one without scores.
 */
export function useUnitCounts(game: string | undefined): ReadonlyMap<number, number> | undefined {
  const list = useScoreStore((s) => (game ? s.gameScores[game] : undefined));
  return useMemo(() => (list ? unitCounts(list) : undefined), [list]);
}

/** "1 score" / "3 scores" (`noun` "score" or "Score"). */
export function plural(count: number, noun: string): string {
  return `${count} ${noun}${count === 1 ? "" : "s"}`;
}
