import type { Game, Player, Roster } from "../../data";

/**
 * The players a score can be entered for: those on the game's roster's allow list, in the
 * player list's order, or everyone when the game has no roster, the roster is not loaded or
 * its allow list is empty. Score entry never reads the deny list.
 */
export function scoreCandidates(game: Pick<Game, "roster"> | null | undefined, players: readonly Player[], rosters: readonly Roster[]): readonly Player[] {
  const roster = game?.roster ? rosters.find((r) => r.snowflake === game.roster) : undefined;
  const allow = roster?.allow;
  if (!Array.isArray(allow) || allow.length === 0) return players;
  const allowed = new Set(allow);
  return players.filter((p) => allowed.has(p.snowflake));
}

/** The avatar cache's key of a player. */
export const avatarKey = (player: Pick<Player, "snowflake">): string => player.snowflake || "default";
