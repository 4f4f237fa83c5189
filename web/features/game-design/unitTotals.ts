// How many scores each unit of a game has, from the score store's list of the game (which holds
// every row of the game, kept current by reading only what changed). Counted once per list and
// then kept by the list's own changes (see scoreListChanges): a new score costs one count, not a
// pass over the game's history, and a redraw or a reopened tab costs nothing.
import { useMemo } from "react";
import { changesSince, useScoreStore, versionOf, type Score } from "../../data";

const countsOf = new WeakMap<readonly Score[], { version: number; counts: ReadonlyMap<number, number> }>();

function tally(list: readonly Score[]): Map<number, number> {
  const counts = new Map<number, number>();
  for (const score of list) {
    const unit = Number(score.unit_id);
    counts.set(unit, (counts.get(unit) ?? 0) + 1);
  }
  return counts;
}

/** The counts of `held` moved by the list's changes since; null when they are not known. */
function moved(list: readonly Score[], held: { version: number; counts: ReadonlyMap<number, number> }): Map<number, number> | null {
  const changes = changesSince(list, held.version);
  if (!changes) return null;
  const counts = new Map(held.counts);
  for (const change of changes) {
    const step = change.kind === "appended" ? 1 : -1;
    for (const score of change.rows) {
      const unit = Number(score.unit_id);
      const count = (counts.get(unit) ?? 0) + step;
      if (count > 0) counts.set(unit, count);
      else counts.delete(unit);
    }
  }
  return counts;
}

/** Unit id to its number of rows in the list, as it stands; the same map until the list changes. */
export function unitCounts(list: readonly Score[]): ReadonlyMap<number, number> {
  const version = versionOf(list);
  const held = countsOf.get(list);
  if (held?.version === version) return held.counts;
  const counts = (held && moved(list, held)) ?? tally(list);
  countsOf.set(list, { version, counts });
  return counts;
}

/**
 * The counts of the selected game's units, or undefined while the game's list is not loaded:
 * until then no unit may be taken for one without scores.
 */
export function useUnitCounts(game: string | undefined): ReadonlyMap<number, number> | undefined {
  const list = useScoreStore((s) => (game ? s.gameScores[game] : undefined));
  const version = useScoreStore((s) => (game ? s.gameVersions[game] : undefined));
  // The version moves when the list changes in place.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => (list ? unitCounts(list) : undefined), [list, version]);
}

/** "1 score" / "3 scores" (`noun` "score" or "Score"). */
export function plural(count: number, noun: string): string {
  return `${count} ${noun}${count === 1 ? "" : "s"}`;
}
