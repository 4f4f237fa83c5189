import type { Player } from "../../data";

export type LetteredPlayer = Player & { data: NonNullable<Player["data"]> & { newLetter: string | null } };

function firstLetter(name: string | null | undefined): string {
  const first = [...(name ?? "")][0] ?? "";
  return first.toUpperCase();
}

/**
 * Marks each player whose upper-cased first character differs from the one before it. The list
 * keeps its order, so a run of lower-case names after the upper-case ones starts its letters again.
 */
export function withLetterSeparators(players: readonly Player[]): LetteredPlayer[] {
  let previous = "";
  return players.map((p) => {
    const letter = firstLetter(p.name);
    const newLetter = letter !== previous ? letter : null;
    previous = letter;
    return { ...p, data: { ...(p.data ?? {}), newLetter } };
  });
}
