// Reading a stored game's data whatever its shape. games.data is the operator's own file, also
// written by other programs: any member may be of another type, a list may hold anything, and a
// value may be nested deeper than the page can copy or write back. Readers take what is
// sound from here, and the design tabs show the problems where the part is edited.
import type { Game, GameDisplay, GameUnit } from "./types";

type Bag = Record<string, unknown>;

export const isRecordObject = (value: unknown): value is Bag => value !== null && typeof value === "object" && !Array.isArray(value);

/**
 * Nesting beyond this many levels is not kept: the page's own copy and its JSON writer fail far
 * above it (at about 100,000 levels), and no design has a tenth of it.
 */
export const DEPTH_LIMIT = 1000;

/** What a value is, in the operator's words ("text", "a number", ...). */
export function kindOf(value: unknown): string {
  if (value === null) return "empty (null)";
  if (Array.isArray(value)) return "a list";
  switch (typeof value) {
    case "string":
      return "text";
    case "number":
      return "a number";
    case "boolean":
      return "true or false";
    case "object":
      return "an object";
    default:
      return typeof value;
  }
}

const UNIT_TYPES = new Set(["score", "flag", "time"]);
const DIGITS = /^\s*[+-]?\d+(\.\d+)?([eE][+-]?\d+)?\s*$/;

/** A unit whose members are of their types: a name as text, a type the readers know, an id written as digits as that number. */
function readableUnit(unit: Bag): GameUnit {
  const nameOk = typeof unit.name === "string";
  const typeOk = typeof unit.type === "string" && UNIT_TYPES.has(unit.type);
  const idOk = typeof unit.id !== "string" || !DIGITS.test(unit.id);
  if (nameOk && typeOk && idOk) return unit as unknown as GameUnit;
  return {
    ...unit,
    id: idOk ? unit.id : Number(unit.id),
    name: nameOk ? unit.name : typeof unit.name === "number" ? String(unit.name) : "",
    type: typeOk ? unit.type : "score",
  } as unknown as GameUnit;
}

const readableUnits = new WeakMap<unknown[], GameUnit[]>();

/**
 * The game's units as readers can use them: entries that are not units (objects) left out, and
 * members of the wrong type read as `readableUnit` says. The stored list itself when it is sound.
 */
export function gameUnits(data: unknown): GameUnit[] {
  const mechanics = isRecordObject(data) ? data.mechanics : undefined;
  const units = isRecordObject(mechanics) ? mechanics.units : undefined;
  if (!Array.isArray(units)) return [];
  let read = readableUnits.get(units);
  if (!read) {
    const mended = units.filter(isRecordObject).map(readableUnit);
    read = mended.length === units.length && mended.every((u, i) => u === units[i]) ? (units as GameUnit[]) : mended;
    readableUnits.set(units, read);
  }
  return read;
}

/** The game as a reader of its units sees it: its units always a list of units (a copy only when they are not). */
export function withReadableUnits(game: Game): Game {
  if (!isRecordObject(game.data)) return game;
  const units = gameUnits(game.data);
  const mechanics = isRecordObject(game.data.mechanics) ? game.data.mechanics : {};
  if (mechanics.units === units) return game;
  return { ...game, data: { ...game.data, mechanics: { ...mechanics, units } } };
}

/** The game's list of displays (an entry's index is its display index); anything but a list reads as none. */
export function gameDisplays(data: unknown): GameDisplay[] {
  const displays = isRecordObject(data) ? data.displays : undefined;
  return Array.isArray(displays) ? (displays as GameDisplay[]) : [];
}

export interface GameDataProblem {
  /** The part: "data", a key of the data ("colors", "units", "displays", ...), or the path of a value nested too deep. */
  part: string;
  message: string;
  /** A value nested too deep: no save can write it again. */
  deep?: boolean;
}

const objectParts: Record<string, string> = {
  colors: "colours are",
  fonts: "fonts are",
  media: "media settings are",
  placement: "placement is",
  mechanics: "mechanics are",
};

/** "null and a number": the kinds of the first few values. */
function kinds(values: readonly unknown[]): string {
  const seen = [...new Set(values.slice(0, 50).map(kindOf))];
  return seen.length === 1 ? seen[0] : `${seen.slice(0, -1).join(", ")} and ${seen[seen.length - 1]}`;
}

function listProblem(part: "units" | "displays", list: unknown): GameDataProblem | undefined {
  if (list === undefined) return undefined;
  if (!Array.isArray(list)) return { part, message: `The stored ${part} are ${kindOf(list)}, not a list.` };
  const broken = list.filter((item) => !isRecordObject(item));
  if (broken.length === 0) return undefined;
  const noun = part === "units" ? "unit" : "display";
  const count = broken.length === 1 ? `1 of the stored ${part} is not a ${noun}` : `${broken.length} of the stored ${part} are not ${noun}s`;
  return { part, message: `${count} (${kinds(broken)}).` };
}

type Path = (string | number)[];

interface Visit {
  value: object;
  key: string | number;
  parent: Visit | null;
  depth: number;
}

const pathOf = (visit: Visit): Path => {
  const path: Path = [];
  for (let v: Visit | null = visit; v && v.parent; v = v.parent) path.push(v.key);
  return path.reverse();
};

/**
 * The paths of the values that lie deeper than `limit` levels, at most `most` of them. The walk
 * keeps its own stack (the value may be far deeper than the page's call stack) and visits only
 * objects and lists, so its cost follows the value's size.
 */
export function tooDeepPaths(value: unknown, limit = DEPTH_LIMIT, most = 10): Path[] {
  const found: Path[] = [];
  if (value === null || typeof value !== "object") return found;
  const stack: Visit[] = [{ value, key: "", parent: null, depth: 0 }];
  while (stack.length > 0 && found.length < most) {
    const visit = stack.pop()!;
    if (visit.depth >= limit) {
      found.push(pathOf(visit));
      continue;
    }
    const visitMember = (member: unknown, key: string | number) => {
      if (member !== null && typeof member === "object") stack.push({ value: member, key, parent: visit, depth: visit.depth + 1 });
    };
    const at = visit.value;
    if (Array.isArray(at)) for (let i = 0; i < at.length; i++) visitMember(at[i], i);
    else for (const key of Object.keys(at)) visitMember((at as Bag)[key], key);
  }
  return found;
}

// The containers of a design: a deep value is cut where it leaves them, so that what is left
// keeps its shape.
const containers = new Set(["mechanics", "units", "displays", "placement", "paddingFrame", "colors", "fonts", "media"]);

/** The part of a deep path that is left out: up to and including its first member outside the design's containers. */
export function cutOf(path: readonly (string | number)[]): Path {
  const end = path.findIndex((segment) => typeof segment === "string" && !containers.has(segment));
  return path.slice(0, end < 0 ? path.length : end + 1);
}

/** Where a cut path lies, in the operator's words. */
function placeOf(cut: Path): string {
  const key = cut[cut.length - 1];
  if (cut[0] === "displays" && typeof cut[1] === "number") return `"${key}" of display ${cut[1] + 1}`;
  if (cut[0] === "mechanics" && cut[1] === "units" && typeof cut[2] === "number") return `"${key}" of unit ${cut[2] + 1}`;
  return `"${cut.map(String).join(".")}"`;
}

/**
 * The value without its members that lie too deep (each cut where it leaves the design's
 * containers: a key is left out, a list item becomes null); only the objects on those paths are
 * copied.
 */
export function withoutTooDeep<T>(value: T, limit = DEPTH_LIMIT): T {
  const paths = tooDeepPaths(value, limit, Number.POSITIVE_INFINITY);
  let result: unknown = value;
  for (const path of paths) result = leaveOut(result, cutOf(path));
  return result as T;
}

function leaveOut(at: unknown, path: readonly (string | number)[]): unknown {
  if (path.length === 0 || at === null || typeof at !== "object") return at;
  const [head, ...rest] = path;
  if (Array.isArray(at)) {
    const copy: unknown[] = [...(at as unknown[])];
    copy[head as number] = rest.length === 0 ? null : leaveOut(copy[head as number], rest);
    return copy;
  }
  const copy: Bag = { ...(at as Bag) };
  if (rest.length === 0) delete copy[head as string];
  else copy[head as string] = leaveOut(copy[head as string], rest);
  return copy;
}

/**
 * Where the data cannot be read as a game's design, part by part (empty for a sound record).
 * Without `deep` the values nested too deep are not looked for (that walk follows the data's size).
 */
export function gameDataProblems(stored: unknown, { deep = true }: { deep?: boolean } = {}): GameDataProblem[] {
  let data = stored;
  // Data kept as JSON text is read as what the text holds.
  if (typeof data === "string") {
    try {
      data = JSON.parse(data);
    } catch {
      return [{ part: "data", message: "The stored design is text that does not read as one." }];
    }
  }
  if (data === null || data === undefined) return [];
  if (!isRecordObject(data)) return [{ part: "data", message: `The stored design is ${kindOf(data)}, not a set of settings.` }];
  const problems: GameDataProblem[] = [];
  if (data.theme !== undefined && data.theme !== null && typeof data.theme !== "string") {
    problems.push({ part: "theme", message: `The stored theme is ${kindOf(data.theme)}, not a theme name.` });
  }
  for (const [part, words] of Object.entries(objectParts)) {
    const member = data[part];
    if (member !== undefined && !isRecordObject(member)) problems.push({ part, message: `The stored ${words} ${kindOf(member)}, not a set of settings.` });
  }
  const units = listProblem("units", isRecordObject(data.mechanics) ? data.mechanics.units : undefined);
  if (units) problems.push(units);
  const displays = listProblem("displays", data.displays);
  if (displays) problems.push(displays);
  if (!deep) return problems;
  const seen = new Set<string>();
  for (const path of tooDeepPaths(data)) {
    const cut = cutOf(path);
    const part = cut.join(".");
    if (seen.has(part)) continue;
    seen.add(part);
    problems.push({ part, deep: true, message: `The stored value ${placeOf(cut)} is nested more than ${DEPTH_LIMIT.toLocaleString("en-US")} levels deep.` });
  }
  return problems;
}
