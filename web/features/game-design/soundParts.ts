// Each design tab's own part of a working copy made sound when the tab opens, so that what the
// tab shows is what its Edit saves: a member of the wrong type reads as unset (and is saved as
// such), a unit that cannot be read is left out, and every change is told to the operator.
import type { Draft } from "immer";
import { blankGame, isRecordObject, kindOf, type GameData, type GameUnit } from "../../data";
import type { WorkingGame } from "./workingCopy";

type Bag = Record<string, unknown>;

/** The member as an object: anything else (present) becomes an empty one. */
function soundObject(parent: Bag, key: string): Bag | undefined {
  const member = parent[key];
  if (member === undefined) return undefined;
  if (isRecordObject(member)) return member;
  parent[key] = {};
  return parent[key] as Bag;
}

/** Members of the object that are not text become the empty text (unset). */
function textsOnly(bag: Bag | undefined, keys: readonly string[]) {
  if (!bag) return;
  for (const key of keys) if (bag[key] !== undefined && typeof bag[key] !== "string") bag[key] = "";
}

const COLOR_KEYS = ["background", "text", "primary", "secondary", "tertiary", "tableHeader", "tableRow", "tableAlt", "fontHeader", "fontPlayer", "fontScore"];
const FONT_KEYS = ["header", "player", "score"];

/** Colour and font keys of the wrong type, as lines (the shape problems of whole parts are told elsewhere). */
export function styleEntryProblems(data: GameData): string[] {
  const lines: string[] = [];
  for (const [part, keys, noun] of [
    ["colors", COLOR_KEYS, "colour"],
    ["fonts", FONT_KEYS, "font"],
  ] as const) {
    const bag = data[part];
    if (!isRecordObject(bag)) continue;
    for (const key of keys) {
      if (bag[key] !== undefined && typeof bag[key] !== "string")
        lines.push(`The stored ${noun} "${key}" is ${kindOf(bag[key])}, not text. Edit saves it as unset.`);
    }
  }
  return lines;
}

function soundPlacement(data: Bag) {
  const placement = soundObject(data, "placement");
  if (placement) soundObject(placement, "paddingFrame");
}

/** The styles tab: theme, colours, fonts and placement. */
export function soundStyles(draft: Draft<WorkingGame>) {
  const data = draft.data as Bag;
  if (data.theme !== undefined && data.theme !== null && typeof data.theme !== "string") data.theme = "";
  textsOnly(soundObject(data, "colors"), COLOR_KEYS);
  textsOnly(soundObject(data, "fonts"), FONT_KEYS);
  soundPlacement(data);
}

/** The layout tab: placement. */
export function soundLayout(draft: Draft<WorkingGame>) {
  soundPlacement(draft.data);
}

/** The media tab: media. */
export function soundMedia(draft: Draft<WorkingGame>) {
  soundObject(draft.data, "media");
}

/** The display configuration: the list of displays. */
export function soundDisplays(draft: Draft<WorkingGame>) {
  const data = draft.data as Bag;
  if (data.displays !== undefined && !Array.isArray(data.displays)) data.displays = [];
}

const NUMERIC = /^\s*[+-]?\d+(\.\d+)?([eE][+-]?\d+)?\s*$/;

export interface UnitReading {
  /** The units the tab shows and saves. */
  units: GameUnit[];
  /** What was changed, unit by unit (by the unit's place in the stored list). */
  notes: string[];
}

/**
 * The stored units as the mechanics tab shows them: entries that are not units left out; an id
 * written as digits read as that number (scores keep pointing at it), any other id left for a
 * fresh one; a name that is not text shown as its text or empty; a type that is not text read as
 * a score. `freshId` makes the ids.
 */
export function readUnits(stored: unknown, freshId: () => number): UnitReading {
  const units: GameUnit[] = [];
  const notes: string[] = [];
  if (!Array.isArray(stored)) return { units, notes };
  stored.forEach((raw: unknown, index) => {
    if (!isRecordObject(raw)) return;
    const unit = { ...raw };
    const where = `Unit ${index + 1}`;
    const id = raw.id;
    if (id === undefined || id === null || id === 0) unit.id = freshId();
    else if (typeof id === "string" && NUMERIC.test(id) && Number.isFinite(Number(id))) unit.id = Number(id);
    else if (typeof id !== "number" || !Number.isFinite(id)) {
      unit.id = freshId();
      notes.push(`${where}: its stored id is ${kindOf(id)}, not a number, so it gets a new one.`);
    }
    if (typeof raw.name !== "string") {
      unit.name = typeof raw.name === "number" ? String(raw.name) : "";
      if (raw.name !== undefined) notes.push(`${where}: its stored name is ${kindOf(raw.name)}, not text.`);
    }
    if (typeof raw.type !== "string") {
      unit.type = "score";
      notes.push(`${where}: its stored type is ${raw.type === undefined ? "missing" : kindOf(raw.type)}, so it counts as a score.`);
    }
    units.push(unit as unknown as GameUnit);
  });
  return { units, notes };
}

/**
 * The mechanics tab: mechanics that are not an object read as none (the blank game's default unit
 * shows), and the unit list as `readUnits` reads it. Answers what was changed.
 */
export function soundMechanics(draft: Draft<WorkingGame>, freshId: () => number): string[] {
  const data = draft.data as Bag;
  if (!isRecordObject(data.mechanics)) data.mechanics = { ...(blankGame.data as GameData).mechanics };
  const mechanics = data.mechanics as Bag;
  if (mechanics.units === undefined) return [];
  const reading = readUnits(mechanics.units, freshId);
  mechanics.units = reading.units;
  return reading.notes;
}

/** At most `most` lines, and a last one that counts the rest. */
export function fewLines(lines: readonly string[], most = 5): string[] {
  if (lines.length <= most) return [...lines];
  return [...lines.slice(0, most), `… and ${lines.length - most} more.`];
}
