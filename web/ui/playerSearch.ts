type SearchablePlayer = {
  id?: number | null;
  name?: string | null;
  snowflake?: string | null;
  data?: unknown;
};

/**
 * The player search of the players list and of score entry: name, row id, snowflake, and the
 * keys and values of the alternate ids. Empty text matches everyone.
 */
export function matchesPlayerSearch(player: SearchablePlayer, search: string | null | undefined): boolean {
  const typed = search ?? "";
  if (typed === "") return true;
  const lowered = typed.toLowerCase();
  if ((player.name ?? "").toLowerCase().includes(lowered)) return true;
  // The row id is compared as typed: digits have no case.
  if (player.id !== undefined && player.id !== null && String(player.id).includes(typed)) return true;
  if ((player.snowflake ?? "").toLowerCase().includes(lowered)) return true;
  const data = player.data;
  if (data && typeof data === "object") {
    const ids = (data as { alternateIds?: unknown }).alternateIds;
    if (ids && typeof ids === "object") {
      for (const [key, value] of Object.entries(ids as Record<string, unknown>)) {
        if (key.toLowerCase().includes(lowered)) return true;
        if (String(value).toLowerCase().includes(lowered)) return true;
      }
    }
  }
  return false;
}
