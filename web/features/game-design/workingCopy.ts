// The private copy of the selected game that a design tab edits until its save. It is always a
// deep copy: an unsaved edit must never reach the store's record, the default records (frozen)
// or a later new game.
import { blankGame, copyOf, type Game, type GameData } from "../../data";

/** The fields of a game that a design tab edits and saves. */
export type WorkingGame = Pick<Game, "id" | "snowflake" | "name" | "description" | "roster"> & {
  data: GameData;
  [key: string]: unknown;
};

/**
 * A stored data value as an object: text parsed as JSON, an object as it is (copied), anything
 * else (or text that does not parse) an empty object. `logParse` names the console line of a
 * text that does not parse; without it the failure is quiet.
 */
export function readGameData(data: unknown, logParse = false): GameData {
  if (typeof data === "string") {
    try {
      const parsed: unknown = JSON.parse(data);
      return parsed !== null && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as GameData) : {};
    } catch (error) {
      if (logParse) console.error("error in parsing game data:", error);
      return {};
    }
  }
  if (data !== null && typeof data === "object" && !Array.isArray(data)) return copyOf(data as GameData);
  return {};
}

/**
 * The working copy of a design tab. With `overBlank`, the blank game's fields and data lie under
 * the stored ones (a game without mechanics then shows the default unit); without it only what
 * is stored counts.
 */
export function makeWorkingCopy(stored: Game | undefined, overBlank: boolean): WorkingGame {
  const record = copyOf((stored ?? {}) as Partial<Game>);
  const data = readGameData(stored?.data, overBlank);
  if (!overBlank) return { ...(record as WorkingGame), data };
  const blank = copyOf(blankGame);
  return { ...blank, ...record, data: { ...copyOf(blank.data as GameData), ...data } } as WorkingGame;
}

/** The data as the store holds it now, for a save's merge (an empty object when missing). */
export function storedDataOf(stored: Game | undefined): GameData {
  return readGameData(stored?.data);
}

/** An object member as an object; anything else counts as absent. */
export function objectOf<T extends object = Record<string, unknown>>(value: unknown): T {
  return (value !== null && typeof value === "object" && !Array.isArray(value) ? value : {}) as T;
}
