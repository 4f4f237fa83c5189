import type { Player } from "../../data";
import { findBySnowflake } from "../../ui/records";

/** The allowed-players line of a roster card. */
export function allowedPlayersSummary(allow: readonly string[] | null | undefined, players: readonly Player[]): string {
  const entries = allow ?? [];
  if (entries.length === 0) return "Everyone";
  const nameOf = (s: string) => findBySnowflake(s, players)?.name ?? s;
  const shown = entries.slice(0, 5).map(nameOf).join(", ");
  return entries.length > 5 ? `${shown} and ${entries.length - 5} more...` : shown;
}
