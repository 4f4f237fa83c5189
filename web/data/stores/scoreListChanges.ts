// A game's kept list changes in place, by what changed: rows appended at its end, rows taken
// out (the others keeping their order). Anything else gives the game a new array. Whoever keeps
// something worked out from a list (a ranking, per-unit counts) follows these changes instead of
// going over the whole list again: it remembers the list and its version, and asks what changed
// since. Each change moves the list's version; versions are page-wide, so a new array never
// repeats an older one's.

import type { Score } from "../types";

export type ScoreListChange = { kind: "appended"; rows: readonly Score[] } | { kind: "removed"; rows: readonly Score[] };

interface Step {
  from: number;
  change: ScoreListChange;
}

interface Log {
  version: number;
  steps: Step[];
  /** Rows held by the steps: the log keeps references to removed rows, so it is bounded. */
  rows: number;
}

// Beyond these a follower works the list out afresh, which costs what the change itself cost.
const MOST_STEPS = 64;
const MOST_ROWS = 4096;

const logs = new WeakMap<readonly Score[], Log>();
let lastVersion = 0;

function logOf(list: readonly Score[]): Log {
  let log = logs.get(list);
  if (!log) {
    log = { version: ++lastVersion, steps: [], rows: 0 };
    logs.set(list, log);
  }
  return log;
}

/** The list's version: it moves with every change made to the list in place. */
export function versionOf(list: readonly Score[]): number {
  return logOf(list).version;
}

/**
 * The changes that took the list from `version` to now, oldest first; [] when there are none;
 * null when they are not known (another list's version, or one too far back).
 */
export function changesSince(list: readonly Score[], version: number): readonly ScoreListChange[] | null {
  const log = logs.get(list);
  if (!log) return null;
  if (version === log.version) return [];
  const at = log.steps.findIndex((s) => s.from === version);
  return at < 0 ? null : log.steps.slice(at).map((s) => s.change);
}

function record(list: readonly Score[], change: ScoreListChange): void {
  const log = logOf(list);
  const from = log.version;
  log.version = ++lastVersion;
  if (change.rows.length > MOST_ROWS) {
    // Too large to keep: followers start again, as they would from a new list.
    log.steps = [];
    log.rows = 0;
    return;
  }
  log.steps.push({ from, change });
  log.rows += change.rows.length;
  let drop = 0;
  while (log.steps.length - drop > MOST_STEPS || log.rows > MOST_ROWS) log.rows -= log.steps[drop++].change.rows.length;
  if (drop > 0) log.steps.splice(0, drop);
}

/** Appends rows at the end of the list. */
export function appendRows(list: Score[], rows: readonly Score[]): void {
  if (rows.length === 0) return;
  for (const row of rows) list.push(row);
  record(list, { kind: "appended", rows });
}

/** Takes out the list's last `count` rows. */
export function dropLast(list: Score[], count: number): void {
  if (count <= 0) return;
  const rows = list.splice(list.length - count, count);
  record(list, { kind: "removed", rows });
}

/** Takes out every row that `gone` picks, in one pass, the others keeping their order. */
export function removeWhere(list: Score[], gone: (row: Score) => boolean): void {
  const removed: Score[] = [];
  let kept = 0;
  for (let i = 0; i < list.length; i++) {
    const row = list[i];
    if (gone(row)) removed.push(row);
    else list[kept++] = row;
  }
  if (removed.length === 0) return;
  list.length = kept;
  record(list, { kind: "removed", rows: removed });
}
