// Keeps each game's score list equal to a full read of it while reading only what changed.
//
// A list read in full is stored with the basis it was read against: the game's change counts
// (kept by triggers in the file, see ScoreChangeDao), the greatest id in the table and the
// schema version, all read in one statement before the list. Every later sync reads the counts
// again together with the game's rows above that id (one statement, one snapshot):
// - nothing inserted, deleted or updated: the held list stands, the same array;
// - only inserts, every one of them above the id: they are placed where a full read gives them
//   (oldest first, same-second rows by id);
// - deletes as well: the ids of the game's rows up to that id say which held rows are gone;
// - anything else (an update, a schema change, an insert with a low id, a value whose order
//   cannot be judged here): a full read.
// Rows that belong at the end are appended to the held array and gone rows are taken out of it
// in place (see scoreListChanges), so that a new score costs what it adds, not a copy of the
// game's history; only rows that belong further up give a new array.
// Syncs of one game run one after another, each from the list the one before left.

import { ScoreChangeDao, type ChangeCounts, type ScoreChanges } from "../dao/scoreChangeDao";
import { ScoreDao } from "../dao/scoreDao";
import type { Score } from "../types";
import { appendRows, dropLast, removeWhere } from "./scoreListChanges";

interface Basis {
  counts: ChangeCounts;
  top: number;
  schema: number;
  /**
   * The held rows above top, which are the list's last rows: scores that other windows announced
   * (and a full read that ran after its counts were read). Null when such rows stand elsewhere in
   * the list too.
   */
  ahead: readonly Score[] | null;
}

// Keyed by the list itself: a list that some other action replaced has no basis, and its
// basis goes with it.
const bases = new WeakMap<readonly Score[], Basis>();
const queues = new Map<string, Promise<unknown>>();

const unavailable = (error: unknown) => console.warn("Score change counts unavailable, reading the score list in full:", error);

// Looked at before every full read (one small read): the file may be new, or replaced.
async function countsInPlace(): Promise<boolean> {
  try {
    return await ScoreChangeDao.ensureTracking();
  } catch (error) {
    unavailable(error);
    return false;
  }
}

// The basis of a full read; without one the list is still read, and the next sync reads it again.
async function countsNow(game: string): Promise<ScoreChanges | null> {
  try {
    return await ScoreChangeDao.getChanges(game, null);
  } catch (error) {
    unavailable(error);
    return null;
  }
}

export interface GameScoresAccess {
  /** The game's list in the store now. */
  current(): Score[] | undefined;
  /** Puts the synced list into the store. */
  commit(list: Score[]): void;
}

/**
 * Brings the game's list up to date and commits it; answers it. `removed` names rows that the
 * caller has just deleted itself, which spares reading the game's ids. A failure commits
 * nothing.
 */
export function syncGameScores(game: string, access: GameScoresAccess, removed?: readonly Score[]): Promise<Score[]> {
  return inTurn(game, async () => {
    const list = await brought(game, access.current(), removed);
    access.commit(list);
    return list;
  });
}

async function brought(game: string, held: Score[] | undefined, removed?: readonly Score[]): Promise<Score[]> {
  try {
    return (await update(game, held, removed)) ?? (await readInFull(game));
  } catch (error) {
    // Another program may have dropped the counts: made again, they say nothing of what
    // happened meanwhile, so only a full read can. Any other failure leaves the list as it was.
    if (!(await ScoreChangeDao.restoreTracking())) throw error;
    return readInFull(game);
  }
}

/**
 * Shows a score that another window reports saved in the game's list at once, ahead of the read
 * that confirms it. The list keeps its basis, noting the row as held above it, so the next sync
 * reads that row again and leaves it where a full read puts it. A report that does not fit (no
 * list kept, a row already held or not newer than the basis, an order that cannot be judged)
 * changes nothing. Answers whether the list changed.
 */
export function showSavedScore(game: string, access: GameScoresAccess, score: Score): Promise<boolean> {
  return inTurn(game, () => {
    const held = access.current();
    const basis = held && bases.get(held);
    if (!held || !basis || score.game !== game || !Number.isSafeInteger(score.id) || score.id <= basis.top) return false;
    const ahead = basis.ahead;
    // Only rows above top can have its id: those are few, unless they stand all over the list.
    if ((ahead ?? held).some((s) => s.id === score.id)) return false;
    const last = held.at(-1);
    const order = last ? compareCreatedAt(last.created_at, score.created_at) : -1;
    if (order === null) return false;
    if (order <= 0) {
      appendRows(held, [score]);
      bases.set(held, { ...basis, ahead: ahead && [...ahead, score] });
      access.commit(held);
      return true;
    }
    const list = mergeNewer(held, [score]);
    if (!list) return false;
    bases.set(list, { ...basis, ahead: null });
    access.commit(list);
    return true;
  });
}

// Work on one game's list runs one task after another, each from the list the one before left.
function inTurn<T>(game: string, task: () => T | PromiseLike<T>): Promise<T> {
  const run = (queues.get(game) ?? Promise.resolve()).then(task);
  const queued = run.catch(() => {});
  queues.set(game, queued);
  void queued.then(() => {
    if (queues.get(game) === queued) queues.delete(game);
  });
  return run;
}

async function readInFull(game: string): Promise<Score[]> {
  const changes = (await countsInPlace()) ? await countsNow(game) : null;
  const list = await ScoreDao.getAllScoresByGame(game);
  if (changes && trustworthy(changes)) {
    const top = changes.top;
    bases.set(list, { counts: changes.counts, top, schema: changes.schema, ahead: rowsAbove(list, top) });
  }
  return list;
}

/** The list's rows above `top` when they are its last rows; null when some stand further up. */
function rowsAbove(list: readonly Score[], top: number): Score[] | null {
  let tail = list.length;
  while (tail > 0 && list[tail - 1].id > top) tail--;
  for (let i = 0; i < tail; i++) if (list[i].id > top) return null;
  return list.slice(tail);
}

// Without every trigger the counts say nothing; with an index on scores that this layer did not
// make, a full read may order same-second rows otherwise than by id.
const trustworthy = (c: ScoreChanges) => c.tracked && !c.otherIndexed;

function stillValid(c: ScoreChanges, basis: Basis): boolean {
  return (
    trustworthy(c) &&
    c.schema === basis.schema &&
    c.counts.updated === basis.counts.updated &&
    c.counts.inserted >= basis.counts.inserted &&
    c.counts.deleted >= basis.counts.deleted
  );
}

/** The list brought up to date from its basis, or null when only a full read can tell. */
async function update(game: string, held: Score[] | undefined, removed?: readonly Score[]): Promise<Score[] | null> {
  const basis = held && bases.get(held);
  if (!held || !basis) return null;
  let changes = await ScoreChangeDao.getChanges(game, basis.top);
  if (!stillValid(changes, basis)) return null;
  const deleted = changes.counts.deleted - basis.counts.deleted;
  let gone: ((row: Score) => boolean) | undefined;
  if (deleted > 0) {
    if (removed && removed.length === deleted) {
      // Every delete since the basis is one of the caller's own.
      const ids = new Set(removed.map((s) => s.id));
      gone = (row) => ids.has(row.id);
    } else {
      changes = await ScoreChangeDao.getChangesWithIds(game, basis.top, basis.top);
      if (!stillValid(changes, basis)) return null;
      const present = new Set(changes.ids);
      let stillHeld = 0;
      for (const row of held) if (row.id <= basis.top && present.has(row.id)) stillHeld++;
      // A row up to top that the list never held came in with an id below the newest.
      if (stillHeld !== present.size) return null;
      gone = (row) => row.id <= basis.top && !present.has(row.id);
    }
  }
  // Every row inserted since the basis must be among those above top, and still be there.
  if (changes.newer.length !== changes.counts.inserted - basis.counts.inserted) return null;
  return brings(held, basis, changes, gone);
}

const sameRow = (a: Score, b: Score) =>
  a.id === b.id &&
  a.snowflake === b.snowflake &&
  a.player === b.player &&
  a.game === b.game &&
  a.unit_id === b.unit_id &&
  a.unit_type === b.unit_type &&
  a.datum === b.datum &&
  a.created_at === b.created_at &&
  a.updated_at === b.updated_at;

/**
 * Applies what a sync read to the held list, all at once (nothing waits in here, so no one sees
 * half of it): the rows held above the basis are kept where the read confirms them and taken
 * out otherwise, gone rows are taken out, newer rows are appended. Only newer rows that belong
 * further up make a new array. Null when their order cannot be judged.
 */
function brings(held: Score[], basis: Basis, changes: ScoreChanges, gone?: (row: Score) => boolean): Score[] | null {
  const done = (list: Score[]) => {
    bases.set(list, { counts: changes.counts, top: changes.top, schema: changes.schema, ahead: [] });
    return list;
  };
  const fresh = changes.newer;
  const ahead = basis.ahead;
  if (ahead === null) {
    const kept = held.filter((s) => s.id <= basis.top && !gone?.(s));
    const list = mergeNewer(kept, fresh);
    return list && done(list);
  }
  const confirmed = ahead.length > 0 && ahead.length <= fresh.length && ahead.every((s, i) => sameRow(s, fresh[i]));
  const newer = confirmed ? fresh.slice(ahead.length) : fresh;
  const end = held.length - (confirmed ? 0 : ahead.length);
  let last = end - 1;
  while (last >= 0 && gone?.(held[last])) last--;
  const order = newer.length === 0 || last < 0 ? -1 : compareCreatedAt(held[last].created_at, newer[0].created_at);
  if (order === null) return null;
  if (order > 0) {
    const kept = held.slice(0, end);
    const list = mergeNewer(gone ? kept.filter((s) => !gone(s)) : kept, newer);
    return list && done(list);
  }
  dropLast(held, held.length - end);
  if (gone) removeWhere(held, gone);
  appendRows(held, newer);
  return done(held);
}

// Texts the page compares exactly as SQLite does (byte order of UTF-8): no surrogate halves,
// whose UTF-16 order differs, and no replacement character, which may stand for bytes that
// were not UTF-8 at all.
const UNSURE_TEXT = /[\uD800-\uDFFF\uFFFD]/;

/** Orders two created_at values as the database does (NULL first), or null when unsure. */
export function compareCreatedAt(a: unknown, b: unknown): number | null {
  if (a === null) return b === null ? 0 : typeof b === "string" ? -1 : null;
  if (typeof a !== "string" || (b !== null && typeof b !== "string")) return null;
  if (b === null) return 1;
  if (UNSURE_TEXT.test(a) || UNSURE_TEXT.test(b)) return null;
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * `held` (in full-read order) with `newer` (oldest first, ids above every held id) placed where
 * a full read puts them: by created_at, a held row before a newer one of the same time. The same
 * array when there is nothing to add; null when a comparison cannot be judged.
 */
export function mergeNewer(held: Score[], newer: readonly Score[]): Score[] | null {
  if (newer.length === 0) return held;
  const last = held.at(-1);
  const after = last ? compareCreatedAt(last.created_at, newer[0].created_at) : -1;
  if (after === null) return null;
  if (after <= 0) return held.concat(newer);
  const out: Score[] = [];
  let i = 0;
  let j = 0;
  while (i < held.length && j < newer.length) {
    const order = compareCreatedAt(held[i].created_at, newer[j].created_at);
    if (order === null) return null;
    out.push(order <= 0 ? held[i++] : newer[j++]);
  }
  while (i < held.length) out.push(held[i++]);
  while (j < newer.length) out.push(newer[j++]);
  return out;
}
