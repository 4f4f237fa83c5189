// Rankings kept as scores arrive. A table's ranking is worked out once from the game's list and
// then follows the list's changes (see scoreListChanges in the data layer): a row appended or
// taken out costs its own work, not a pass over the game's history. For the list as it stands it
// gives exactly what buildDisplayRows gives; where a change cannot be applied (a player's best
// or shown latest value taken out, another list in the store) it works the list out again.
// Every table of a page that ranks one game the same way shares one ranking.

import { useEffect, useMemo } from "react";
import { changesSince, versionOf, type GameDisplay, type GameUnit, type Score, type ScoreListChange } from "../../data";
import { asNumber, DELETED_PLAYER, shownUnits, sortUnitOf, timeValue, type DisplayTableRow } from "./ranking";

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function digits(text: string, at: number, count: number): number {
  let value = 0;
  for (let i = at; i < at + count; i++) {
    const digit = text.charCodeAt(i) - 48;
    if (digit < 0 || digit > 9) return -1;
    value = value * 10 + digit;
  }
  return value;
}

/**
 * timeValue, read straight from the digits when the text is SQLite's "YYYY-MM-DD HH:MM:SS" of a
 * date every engine reads alike: a list's rows mostly are, and working a list out again reads the
 * time of each row of a shown unit. Anything else goes to timeValue itself.
 */
export function rowTime(text: string | null | undefined): number {
  if (typeof text === "string" && text.length === 19 && text[4] === "-" && text[7] === "-" && text[10] === " " && text[13] === ":" && text[16] === ":") {
    const [year, month, day] = [digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2)];
    const [hours, minutes, seconds] = [digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)];
    const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
    const days = month === 2 && leap ? 29 : DAYS_IN_MONTH[month - 1];
    // Years below 1000 and hour 24 are read differently by different engines: left to them.
    if (
      year >= 1000 &&
      month >= 1 &&
      month <= 12 &&
      day >= 1 &&
      day <= days &&
      hours >= 0 &&
      hours <= 23 &&
      minutes >= 0 &&
      minutes <= 59 &&
      seconds >= 0 &&
      seconds <= 59
    ) {
      return Date.UTC(year, month - 1, day, hours, minutes, seconds);
    }
  }
  return timeValue(text);
}

/** A player's best score of the sort unit; `pos` is the row's place in the list's order. */
interface Best {
  player: string;
  datum: number;
  pos: number;
  id: number;
}

/** A player's most recent score of one unit. */
interface Latest {
  t: number;
  datum: number;
  id: number;
}

const unitKey = (s: Score) => (typeof s.unit_id === "number" ? s.unit_id : Number(s.unit_id));

/** How one display ranks: what a shared ranking is keyed by. */
export interface RankingPlan {
  sortUnit: number;
  ascending: boolean;
  /** The shown units other than the sort unit, whose latest values the rows show. */
  tracked: readonly number[];
  /** The same, as text: equal for every display that ranks alike. */
  key: string;
}

/** How the display ranks the game's scores; undefined when it ranks nothing (no unit to sort by). */
export function rankingPlan(units: readonly GameUnit[], display: GameDisplay | undefined): RankingPlan | undefined {
  const sortUnit = sortUnitOf(units, display);
  if (sortUnit === undefined) return undefined;
  const ascending = display?.direction === "ascending";
  const tracked = [...new Set(shownUnits(units, display).map((u) => Number(u.id)))].filter((id) => id !== sortUnit);
  const key = `${sortUnit}|${ascending ? "a" : "d"}|${tracked.map(String).sort().join(",")}`;
  return { sortUnit, ascending, tracked, key };
}

export class KeptRanking {
  /** The version of the list the ranking stands at; versions are page-wide, 0 is none. */
  private version = 0;
  private readonly bests = new Map<string, Best>();
  /** Every ranked player, best first. */
  private order: Best[] = [];
  private readonly latest = new Map<number, Map<string, Latest>>();
  /** The place the next appended row takes in the list's order. */
  private nextPos = 0;
  private readonly better: (a: number, b: number) => boolean;
  /** How often the list was worked out in full (for tests and benchmarks). */
  rebuilds = 0;

  constructor(private readonly plan: RankingPlan) {
    this.better = plan.ascending ? (a, b) => a < b : (a, b) => a > b;
    for (const unit of plan.tracked) this.latest.set(unit, new Map());
  }

  /** Brings the ranking to the list as it stands. */
  follow(list: readonly Score[]): void {
    const version = versionOf(list);
    if (version === this.version) return;
    const changes = this.version === 0 ? null : changesSince(list, this.version);
    if (!changes || !changes.every((c) => this.apply(c))) this.rebuild(list);
    this.version = version;
  }

  /** What buildDisplayRows gives for the followed list and this display, at most `rows` rows. */
  rows(units: readonly GameUnit[], display: GameDisplay | undefined, playerNames: ReadonlyMap<string, string>, rows: number): DisplayTableRow[] {
    if (rows <= 0) return [];
    const offset = Math.max(0, Math.floor(asNumber(display?.offset)));
    const { sortUnit } = this.plan;
    const columns = shownUnits(units, display);
    // A unit shown twice gets its latest value in its last column only, as buildDisplayRows does.
    const columnOf = new Map<number, number>();
    columns.forEach((u, i) => {
      if (Number(u.id) !== sortUnit) columnOf.set(Number(u.id), i);
    });
    return this.order.slice(offset, offset + rows).map((best) => ({
      player: playerNames.get(best.player) || DELETED_PLAYER,
      snowflake: best.player,
      additionalColumns: columns.map((u, i) => {
        const id = Number(u.id);
        if (id === sortUnit) return best.datum;
        return columnOf.get(id) === i ? this.latest.get(id)?.get(best.player)?.datum : undefined;
      }),
    }));
  }

  private matchesSort(s: Score): boolean {
    return s.unit_id === this.plan.sortUnit || Number(s.unit_id) === this.plan.sortUnit;
  }

  private compare = (a: Best, b: Best): number => (a.datum === b.datum ? a.pos - b.pos : this.better(a.datum, b.datum) ? -1 : 1);

  /** False when the change cannot be applied. */
  private apply(change: ScoreListChange): boolean {
    if (change.kind === "appended") {
      for (const s of change.rows) {
        const pos = this.nextPos++;
        if (this.matchesSort(s)) this.offer(s, pos);
        this.note(s);
      }
      return true;
    }
    // A row that is no one's best or shown latest value changes nothing; the rest keep their order.
    for (const s of change.rows) {
      if (this.matchesSort(s) && this.bests.get(s.player)?.id === s.id) return false;
      if (this.latest.get(unitKey(s))?.get(s.player)?.id === s.id) return false;
    }
    return true;
  }

  private rebuild(list: readonly Score[]): void {
    this.rebuilds++;
    this.bests.clear();
    for (const byPlayer of this.latest.values()) byPlayer.clear();
    for (let i = 0; i < list.length; i++) {
      const s = list[i];
      if (this.matchesSort(s)) {
        const datum = asNumber(s.datum);
        const held = this.bests.get(s.player);
        if (held === undefined) this.bests.set(s.player, { player: s.player, datum, pos: i, id: s.id });
        else if (this.better(datum, held.datum)) {
          held.datum = datum;
          held.pos = i;
          held.id = s.id;
        }
      }
      this.note(s);
    }
    this.order = [...this.bests.values()].sort(this.compare);
    this.nextPos = list.length;
  }

  /** A newer row of the sort unit: the player's best when it beats the one held. */
  private offer(s: Score, pos: number): void {
    const datum = asNumber(s.datum);
    const held = this.bests.get(s.player);
    if (held === undefined) {
      const best = { player: s.player, datum, pos, id: s.id };
      this.bests.set(s.player, best);
      this.place(best);
    } else if (this.better(datum, held.datum)) {
      this.order.splice(this.placeOf(held), 1);
      held.datum = datum;
      held.pos = pos;
      held.id = s.id;
      this.place(held);
    }
  }

  /** The first place whose entry ranks after `best` (or, `orAt`, is `best` itself). */
  private search(best: Best, orAt: boolean): number {
    let lo = 0;
    let hi = this.order.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      const c = this.compare(this.order[mid], best);
      if (c < 0 || (c === 0 && !orAt)) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  private place(best: Best): void {
    this.order.splice(this.search(best, false), 0, best);
  }

  private placeOf(best: Best): number {
    const at = this.search(best, true);
    return this.order[at] === best ? at : this.order.indexOf(best);
  }

  /** A row of a shown unit: the player's latest of it when it is more recent (the earlier row wins a tie). */
  private note(s: Score): void {
    const byPlayer = this.latest.get(unitKey(s));
    if (!byPlayer) return;
    const parsed = rowTime(s.created_at);
    const t = Number.isNaN(parsed) ? -Infinity : parsed;
    const held = byPlayer.get(s.player);
    if (held === undefined) byPlayer.set(s.player, { t, datum: asNumber(s.datum), id: s.id });
    else if (t > held.t) {
      held.t = t;
      held.datum = asNumber(s.datum);
      held.id = s.id;
    }
  }
}

// Rankings by game and plan. One in use is kept; of the others the most recently used stay, so
// that a table drawn again (the launch tab after a design tab) takes up its ranking where it
// stood instead of ranking the whole list again.
const IDLE_KEPT = 16;
const shared = new Map<string, { ranking: KeptRanking; users: number }>();

function trim(): void {
  let idle = 0;
  for (const entry of shared.values()) if (entry.users === 0) idle++;
  for (const [id, entry] of shared) {
    if (idle <= IDLE_KEPT) break;
    if (entry.users === 0) {
      shared.delete(id);
      idle--;
    }
  }
}

function entryOf(game: string, plan: RankingPlan) {
  const id = `${game}\u0000${plan.key}`;
  let entry = shared.get(id);
  if (!entry) {
    entry = { ranking: new KeptRanking(plan), users: 0 };
    shared.set(id, entry);
    trim();
  }
  return { id, entry };
}

/** The page's ranking of `game` by `plan`, made when there is none. */
export function sharedRanking(game: string, plan: RankingPlan): KeptRanking {
  return entryOf(game, plan).entry.ranking;
}

/** Keeps the ranking while a table uses it; answers the letting go. */
function hold(game: string, plan: RankingPlan): () => void {
  const { id, entry } = entryOf(game, plan);
  entry.users++;
  return () => {
    entry.users--;
    if (entry.users === 0 && shared.get(id) === entry) {
      // The most recently let go stays longest.
      shared.delete(id);
      shared.set(id, entry);
      trim();
    }
  };
}

/**
 * The table's rows from the page's shared ranking of `game` and its display: `list` is the game's
 * list in the score store and `version` its version there.
 */
export function useKeptRows(
  game: string,
  list: readonly Score[] | undefined,
  version: number | undefined,
  units: readonly GameUnit[],
  display: GameDisplay | undefined,
  playerNames: ReadonlyMap<string, string>,
  rows: number,
): DisplayTableRow[] {
  const planned = useMemo(() => rankingPlan(units, display), [units, display]);
  // Kept by its key: a new units list or display record that ranks alike keeps the same plan.
  const key = planned?.key;
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const plan = useMemo(() => planned, [key]);
  useEffect(() => (plan ? hold(game, plan) : undefined), [game, plan]);
  return useMemo(() => {
    if (!plan || !list || rows <= 0) return [];
    const ranking = sharedRanking(game, plan);
    ranking.follow(list);
    return ranking.rows(units, display, playerNames, rows);
    // The version moves when the list changes in place.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [game, plan, list, version, units, display, playerNames, rows]);
}
