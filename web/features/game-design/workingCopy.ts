// The private copy of the selected game that a design tab edits until its save. It shares the
// stored record's parts and is only ever changed through the form's producer, which copies what
// it changes and nothing else: an unsaved edit never reaches the store's record or the default
// records (frozen), and opening a tab costs nothing that grows with the game's data (a deep copy
// of a hostile record could be gigabytes, or deeper than the page's stack).
import { Immer } from "immer";
import { blankGame, isRecordObject, type Game, type GameData } from "../../data";

/** The fields of a game that a design tab edits and saves. */
export type WorkingGame = Pick<Game, "id" | "snowflake" | "name" | "description" | "roster"> & {
  data: GameData;
  [key: string]: unknown;
};

/**
 * The producer of the working copies. It does not freeze what it makes: freezing walks the whole
 * tree (the store's shared parts included) on every keystroke.
 */
export const workingCopies = new Immer({ autoFreeze: false });

/**
 * A stored data value as an object: text parsed as JSON, an object as it is, anything else (or
 * text that does not parse) an empty object. `logParse` names the console line of a text that
 * does not parse; without it the failure is quiet.
 */
export function readGameData(data: unknown, logParse = false): GameData {
  if (typeof data === "string") {
    try {
      const parsed: unknown = JSON.parse(data);
      return isRecordObject(parsed) ? parsed : {};
    } catch (error) {
      if (logParse) console.error("error in parsing game data:", error);
      return {};
    }
  }
  return isRecordObject(data) ? data : {};
}

/**
 * The working copy of a design tab. With `overBlank`, the blank game's fields and data lie under
 * the stored ones (a game without mechanics then shows the default unit); without it only what
 * is stored counts.
 */
export function makeWorkingCopy(stored: Game | undefined, overBlank: boolean): WorkingGame {
  const record = { ...(stored ?? {}) } as Partial<Game>;
  const data = readGameData(stored?.data, overBlank);
  if (!overBlank) return { ...(record as WorkingGame), data };
  return { ...blankGame, ...record, data: { ...(blankGame.data as GameData), ...data } };
}

/** The data as the store holds it now, for a save's merge (an empty object when missing). */
export function storedDataOf(stored: Game | undefined): GameData {
  return readGameData(stored?.data);
}

/** An object member as an object; anything else counts as absent. */
export function objectOf<T extends object = Record<string, unknown>>(value: unknown): T {
  return (isRecordObject(value) ? value : {}) as T;
}
