// Small record helpers shared by the controller screens and forms. They take the store
// actions they need as arguments so that they stay free of any store wiring.

export type RecordKind = "game" | "player" | "roster" | "null";

/** The value of the selection's first key (`game`, `player` or `roster`), or undefined. */
export function getSelectedRecord<T = unknown>(selected: Record<string, unknown> | null | undefined): T | undefined {
  if (!selected || typeof selected !== "object") return undefined;
  const keys = Object.keys(selected);
  if (keys.length === 0) return undefined;
  return selected[keys[0]] as T;
}

/**
 * Tells the three record kinds apart by the columns they carry: only games have `roster`
 * (null included) and only rosters have `allow`; anything else is a player.
 */
export function getRecordType(record: unknown): RecordKind {
  if (record === null || record === undefined || typeof record !== "object") return "null";
  let kind: RecordKind = "roster" in record ? "game" : "player";
  if ("allow" in record) kind = "roster";
  return kind;
}

const listViewByKind: Record<RecordKind, "home" | "players" | "rosters"> = {
  game: "home",
  player: "players",
  roster: "rosters",
  null: "home",
};

/** The list view a record of this kind belongs to. */
export function listViewOf(record: unknown): "home" | "players" | "rosters" {
  return listViewByKind[getRecordType(record)];
}

export function goBackToList(
  record: unknown,
  setExpView: (view: "home" | "players" | "rosters") => void,
  setExpModal: (modal: "none") => void,
  setExpSelected: (selected: Record<string, never>) => void,
): void {
  setExpView(listViewOf(record));
  setExpModal("none");
  setExpSelected({});
}

export function findBySnowflake<T extends { snowflake?: string | null }>(
  snowflake: string | null | undefined,
  list: readonly T[] | null | undefined,
): T | undefined {
  if (!list) return undefined;
  return list.find((r) => r.snowflake === snowflake);
}

/**
 * Upper-cases the first character of every run that starts with an ASCII word character and
 * lower-cases the rest of that run up to the next white space; other characters are kept.
 */
export function toTitleCase(text: string | null | undefined): string {
  if (!text) return "";
  return text.replace(/[A-Za-z0-9_]\S*/g, (run) => run.charAt(0).toUpperCase() + run.slice(1).toLowerCase());
}

/** Reloads the three record lists one after another, games first. */
export async function refetchAll(
  fetchGames: () => Promise<unknown>,
  fetchPlayers: () => Promise<unknown>,
  fetchRosters: () => Promise<unknown>,
): Promise<void> {
  await fetchGames();
  await fetchPlayers();
  await fetchRosters();
}

/** The dialogs the header's Options menu opens, by record kind. */
export const recordMenuModals = {
  game: { edit: "editGame", delete: "deleteGame" },
  player: { edit: "editPlayer", delete: "deletePlayer", photo: "capturePhoto", alternateIds: "manageAlternateIds" },
  roster: { edit: "editRoster", delete: "deleteRoster" },
} as const;
