import { useGameStore, usePlayerStore, useRosterStore, useExperienceStore, type Game, type Player, type Roster } from "../data";

type ListName = "games" | "players" | "rosters";
type RecordOf<L extends ListName> = L extends "games" ? Game : L extends "players" ? Player : Roster;

/**
 * The store's current copy of the selected record of one kind (matched by row id), not the copy
 * kept in the selection; undefined when nothing of that kind is selected or it is not loaded.
 */
export function useSelectedRecord<L extends ListName>(listName: L): RecordOf<L> | undefined {
  const kind = listName.slice(0, -1) as "game" | "player" | "roster";
  const selectedId = useExperienceStore((s) => (s.experience.selected as Record<string, { id?: number } | undefined>)[kind]?.id);
  const games = useGameStore((s) => s.games);
  const players = usePlayerStore((s) => s.players);
  const rosters = useRosterStore((s) => s.rosters);
  if (selectedId === undefined) return undefined;
  const list: readonly { id: number }[] = listName === "games" ? games : listName === "players" ? players : rosters;
  return list.find((r) => r.id === selectedId) as RecordOf<L> | undefined;
}
