// The save of every design tab: check the working copy, merge it over the data the game store
// holds now (not the data the tab opened with, so that a change saved elsewhere in between
// stays), await the store's editGame, then judge by the store's error. A stored value nested too
// deep to be written again is left out of what is saved (each tab says so when it opens).
import type { ZodIssue, ZodTypeAny } from "zod";
import { useExperienceStore, useGameStore, withoutTooDeep, type Game, type GameData } from "../../data";
import { errorText } from "../../lib/errorText";
import { logView } from "../../lib/logView";
import { checkSentence, problemOf, wordsOf } from "../../ui/formChecks";
import { storedDataOf, type WorkingGame } from "./workingCopy";

/** Field path ("data.displays[2].rows", "name") to its message. */
export type DesignErrors = Record<string, string>;

export interface DesignSave<Checked = unknown> {
  schema: ZodTypeAny;
  /** The data to store: the stored data with the tab's part of the working copy (or of its checked form). */
  merge(stored: GameData, working: WorkingGame, checked: Checked): GameData;
  /** The record's fields besides data. */
  record(stored: Game | undefined, working: WorkingGame): Pick<Game, "id" | "snowflake" | "name" | "description" | "roster">;
  /** The media, mechanics and display configuration tabs log the store's error before failing. */
  logStoreError?: boolean;
  /** Logged before the tab leaves after a successful save. */
  successLog?: string;
  /** Runs after a successful save, before the tab leaves (pending file deletions). */
  afterSave?(saved: Partial<Game>): Promise<void> | void;
}

type RecordFields = ReturnType<DesignSave["record"]>;

/** The record's fields as the working copy holds them. */
export const workingRecord = (_stored: Game | undefined, w: WorkingGame): RecordFields => ({
  id: w.id,
  snowflake: w.snowflake,
  name: w.name,
  description: w.description,
  roster: w.roster,
});

/** The working copy's fields under the stored record's id and snowflake, where it has them. */
export const storedIdentityRecord = (stored: Game | undefined, w: WorkingGame): RecordFields => ({
  ...workingRecord(stored, w),
  id: stored?.id ?? w.id,
  snowflake: stored?.snowflake || w.snowflake,
});

export class SaveFailure extends Error {}

/** "data.displays[2].rows" for the path ["data", "displays", 2, "rows"]. */
export function pathKey(path: readonly (string | number)[]): string {
  return path.reduce<string>((key, segment) => {
    if (typeof segment === "number") return `${key}[${segment}]`;
    return key === "" ? segment : `${key}.${segment}`;
  }, "");
}

const ownMessage = (issue: ZodIssue) => issue.code === "custom" || issue.code === "too_small" || issue.code === "too_big";

/**
 * A failed check in the operator's words, for a line that does not stand under its field:
 * which display or unit, which value, what is wrong.
 */
export function checkText(issue: ZodIssue): string {
  const path = issue.path;
  if (path.length <= 1) return path[0] === "name" ? issue.message : checkSentence(undefined, wordsOf(String(path[0] ?? "value")), problemOf(issue));
  const listAt = path.findIndex((s) => typeof s === "number");
  let where: string | undefined;
  if (listAt > 0 && path[listAt - 1] === "displays") where = `Display ${Number(path[listAt]) + 1}`;
  else if (listAt > 0 && path[listAt - 1] === "units") where = `Unit ${Number(path[listAt]) + 1}`;
  const named = [...path].reverse().find((s) => typeof s === "string" && s !== "data") as string | undefined;
  const what = path.includes("paddingFrame") ? `${named} table padding` : wordsOf(named ?? "value");
  if (ownMessage(issue)) return `${where ? `${where}: ` : ""}${what.charAt(0).toUpperCase()}${what.slice(1)}: ${issue.message}`;
  return checkSentence(where, what, problemOf(issue));
}

/**
 * The tab's messages: a failed check under its field's path, with the field's own message,
 * when the tab shows that field; every other one, worded, under "name" (the last one wins).
 */
export function errorsFromIssues(issues: readonly ZodIssue[], shownFields: ReadonlySet<string>): DesignErrors {
  const errors: DesignErrors = {};
  for (const issue of issues) {
    const key = pathKey(issue.path);
    if (shownFields.has(key)) errors[key] = issue.message;
    else errors.name = checkText(issue);
  }
  return errors;
}

export interface SaveResult {
  saved: boolean;
  errors: DesignErrors;
}

/**
 * `editGameData`: true after a successful save (the game view then shows the Launch tab with the
 * saved game selected), false otherwise with the messages to show.
 */
export async function editGameData<Checked>(
  working: WorkingGame,
  save: DesignSave<Checked>,
  shownFields: ReadonlySet<string>,
  stored: () => Game | undefined,
  onSuccess?: () => void,
): Promise<SaveResult> {
  try {
    const checked = save.schema.safeParse(working);
    if (!checked.success) throw checked.error;
    const current = stored();
    const data = withoutTooDeep(save.merge(storedDataOf(current), working, checked.data as Checked));
    const record = { ...save.record(current, working), data };
    await useGameStore.getState().editGame(record);
    const storeError = useGameStore.getState().error;
    if (storeError !== null) {
      if (save.logStoreError) console.error("Store has error:", storeError);
      throw new SaveFailure(storeError || "Failed to edit game");
    }
    await save.afterSave?.(record);
    if (save.successLog) console.log(save.successLog);
    const experience = useExperienceStore.getState();
    experience.setExpView("game");
    experience.setExpModal("none");
    experience.setExpSelected({ game: useGameStore.getState().games.find((g) => g.id === record.id) ?? (record as Game) });
    onSuccess?.();
    return { saved: true, errors: {} };
  } catch (failure) {
    console.error("Error in editGameData:", {
      error: failure,
      message: failure instanceof Error ? failure.message : "Unknown error",
      stack: failure instanceof Error ? failure.stack : undefined,
      formData: logView(working),
    });
    let errors: DesignErrors;
    if (isZodError(failure)) {
      errors = errorsFromIssues(failure.issues, shownFields);
      console.log("Validation errors:", errors);
    } else {
      errors = { name: errorText(failure, "Failed to process game") };
      console.log("Setting error:", errors);
    }
    console.log("errors", errors);
    return { saved: false, errors };
  }
}

function isZodError(value: unknown): value is { issues: ZodIssue[] } {
  return value !== null && typeof value === "object" && Array.isArray((value as { issues?: unknown }).issues) && (value as Error).name === "ZodError";
}
