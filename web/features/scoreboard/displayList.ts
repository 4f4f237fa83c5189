import { copyOf, defaultDisplay, gameDisplays, isRecordObject, useGameStore, type DisplayCategory, type Game, type GameDisplay } from "../../data";

// Each edit saves the whole game. Two edits that overlapped would both start from the same copy
// and the later save would drop the earlier one, so they run one after another, each on the
// game as the one before it left the store.
let queue: Promise<void> = Promise.resolve();

function inTurn(task: () => Promise<void>): Promise<void> {
  const run = queue.then(task);
  queue = run.catch(() => {});
  return run;
}

/** Resolves once every display-list edit asked for so far has finished. */
export function displayEditsSettled(): Promise<void> {
  return queue;
}

const stored = (snowflake: string | undefined): Game | null => (snowflake ? useGameStore.getState().getGameBySnowflake(snowflake) : null);

/**
 * Appends a new table or slide titled by its kind and its place ("table 3"). `fallback` is the
 * record the strip was given, used when the store does not hold the game.
 */
export function addDisplay(category: DisplayCategory, fallback: Game | null | undefined): Promise<void> {
  return inTurn(async () => {
    const game = stored(fallback?.snowflake) ?? fallback;
    if (!game?.snowflake) {
      console.error("No game data or snowflake available");
      return;
    }
    // A stored list that is not a list (the record may come from another program) is replaced.
    const current = gameDisplays(game.data);
    const added: GameDisplay = { ...copyOf(defaultDisplay), category, title: `${category} ${current.length + 1}` };
    try {
      await useGameStore.getState().editGame({ ...game, data: { ...(isRecordObject(game.data) ? game.data : {}), displays: [...current, added] } });
    } catch (failure) {
      console.error("Failed to add new display:", failure);
    }
  });
}

// The refusals of a delete, logged; answers the game and its list when the delete may go ahead.
function deletionAllowed(game: string | undefined, index: number): { record: Game; displays: GameDisplay[] } | null {
  if (index === 0) {
    console.warn("Cannot delete the first display");
    return null;
  }
  if (!game) {
    console.error("No game snowflake available");
    return null;
  }
  const record = stored(game);
  const displays = record?.data?.displays;
  if (!record || !Array.isArray(displays)) {
    console.error("No game data or displays found");
    return null;
  }
  if (displays.length <= 1) {
    console.warn("Cannot delete the last display");
    return null;
  }
  return { record, displays };
}

/** The display at `index` when it may be deleted now (a refusal is logged), else null. */
export function deletableDisplay(game: string | undefined, index: number): GameDisplay | null {
  return deletionAllowed(game, index)?.displays[index] ?? null;
}

const same = (a: GameDisplay | undefined, b: GameDisplay) => a !== undefined && JSON.stringify(a) === JSON.stringify(b);

/**
 * Deletes the display the operator confirmed. It is looked for again in the game as stored when
 * the edit runs: an edit that finished in between may have moved it, and another display at its
 * old index must not go in its place.
 */
export function deleteDisplay(game: string, index: number, target: GameDisplay): Promise<void> {
  return inTurn(async () => {
    const allowed = deletionAllowed(game, index);
    if (!allowed) return;
    const { record, displays } = allowed;
    const at = same(displays[index], target) ? index : displays.findIndex((d, i) => i > 0 && same(d, target));
    if (at <= 0) {
      console.warn("The display was changed or removed meanwhile; nothing deleted");
      return;
    }
    try {
      await useGameStore.getState().editGame({ ...record, data: { ...record.data, displays: displays.filter((_, i) => i !== at) } });
    } catch (failure) {
      console.error("Failed to delete display:", failure);
    }
  });
}
