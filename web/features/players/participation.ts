import type { Game, Roster } from "../../data";
import { findBySnowflake } from "../../ui/records";

// Who may take part, as the player view reports it. Score entry and the high-score table
// use the allow list alone; this view also honours deny.

type RosterLists = Pick<Roster, "allow" | "deny">;

const listOf = (l: readonly string[] | null | undefined) => l ?? [];

export function rosterIncludes(roster: RosterLists, s: string | null | undefined): boolean {
  if (!s) return false;
  const allow = listOf(roster.allow);
  return allow.includes(s) || (allow.length === 0 && !listOf(roster.deny).includes(s));
}

export function rosterBans(roster: RosterLists, s: string | null | undefined): boolean {
  if (!s) return false;
  const allow = listOf(roster.allow);
  return listOf(roster.deny).includes(s) || (allow.length > 0 && !allow.includes(s));
}

/** A game with no roster, or whose roster is not loaded (deleted), is open. */
export function gameIncludes(game: Pick<Game, "roster">, rosters: readonly Roster[], s: string | null | undefined): boolean {
  if (!game.roster) return true;
  const roster = findBySnowflake(game.roster, rosters);
  if (!roster) return true;
  if (!s) return false;
  const allow = listOf(roster.allow);
  return !listOf(roster.deny).includes(s) && (allow.length === 0 || allow.includes(s));
}

export function gameBans(game: Pick<Game, "roster">, rosters: readonly Roster[], s: string | null | undefined): boolean {
  if (!game.roster) return false;
  const roster = findBySnowflake(game.roster, rosters);
  if (!roster) return false;
  return rosterBans(roster, s);
}

export interface Participation {
  includedGames: { game: Game; note: string }[];
  bannedGames: { game: Game; note: string }[];
  includedRosters: { roster: Roster; note: string }[];
  bannedRosters: { roster: Roster; note: string }[];
}

/** The four sections of the player view, each entry with the note shown after its name. */
export function playerParticipation(s: string | null | undefined, games: readonly Game[], rosters: readonly Roster[]): Participation {
  const includedGames = games.filter((g) => gameIncludes(g, rosters, s)).map((game) => ({ game, note: game.roster ? "(via roster)" : "(open to all)" }));
  const bannedGames = games.filter((g) => gameBans(g, rosters, s)).map((game) => ({ game, note: "(restricted)" }));
  const includedRosters = rosters
    .filter((r) => rosterIncludes(r, s))
    .map((roster) => {
      const allow = listOf(roster.allow);
      const note = s && allow.includes(s) ? "(explicitly allowed)" : allow.length === 0 ? "(default access)" : "";
      return { roster, note };
    });
  const bannedRosters = rosters
    .filter((r) => rosterBans(r, s))
    .map((roster) => {
      const allow = listOf(roster.allow);
      const notes: string[] = [];
      if (s && listOf(roster.deny).includes(s)) notes.push("(explicitly denied)");
      if (allow.length > 0 && !(s && allow.includes(s))) notes.push("(not in allow list)");
      return { roster, note: notes.join(" ") };
    });
  return { includedGames, bannedGames, includedRosters, bannedRosters };
}
