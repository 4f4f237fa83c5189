import { z } from "zod";

/** What the operator typed per unit id, in the order the units were first touched. */
export type UnitValues = readonly (readonly [key: string, text: string])[];

/** The values with `key` set to `text`; a new key goes last, an old one keeps its place. */
export function withUnitValue(values: UnitValues, key: string, text: string): UnitValues {
  const at = values.findIndex(([k]) => k === key);
  if (at === -1) return [...values, [key, text]];
  return values.map((entry, i) => (i === at ? [key, text] : entry));
}

export function unitValue(values: UnitValues, key: string): string {
  return values.find(([k]) => k === key)?.[1] ?? "";
}

/**
 * Seconds of a time typed as "h:m:s", "m:s" or "s". Each piece counts its leading whole number
 * (0 when it has none); four pieces or more count 0. No range check: "1:75" is 135.
 */
export function parseTimeToSeconds(text: string): number {
  const pieces = text.split(":").map((piece) => {
    const n = parseInt(piece, 10);
    return Number.isNaN(n) ? 0 : n;
  });
  if (pieces.length === 3) return pieces[0] * 3600 + pieces[1] * 60 + pieces[2];
  if (pieces.length === 2) return pieces[0] * 60 + pieces[1];
  if (pieces.length === 1) return pieces[0];
  return 0;
}

const TIME_PIECE = /^\s*[+-]?\d+\s*$/;

/** Whether the text is a time that parseTimeToSeconds reads in full: one to three whole numbers joined by ":". */
export function isWellFormedTime(text: string): boolean {
  const pieces = text.split(":");
  return pieces.length <= 3 && pieces.every((piece) => TIME_PIECE.test(piece));
}

/** Whether a time is written with a minus sign anywhere: no time is negative. */
export function hasMinus(text: string): boolean {
  return text.includes("-");
}

// Decimal notation only, exponent allowed: "0x10", "0b1" and "Infinity" are not typed scores
// (a reader's hexadecimal tag must never save as one).
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

/** A score or flag value as a number: NaN for anything not written in decimal. */
export function readDecimal(text: string): number {
  const trimmed = text.trim();
  return DECIMAL.test(trimmed) ? Number(trimmed) : NaN;
}

const LARGEST = Number.MAX_SAFE_INTEGER;

/**
 * The record handed to the score store, checked before it is saved. The checks speak of the
 * unit by its name (`label`, in title case). Scores are stored as whole numbers, and a number
 * beyond 2^53 would be stored as a neighbour of what was typed.
 */
export function scoreRecordSchema(label: string, type: unknown) {
  const whole = `Please enter ${label} as a whole number`;
  let datum = z.number({ invalid_type_error: whole, required_error: whole });
  if (type === "time") {
    const tooLong = `${label} is too long to save: at most ${LARGEST} seconds`;
    datum = datum.finite(tooLong).int(whole).min(0, `${label} cannot be negative`).max(LARGEST, tooLong);
  } else {
    const range = `Please enter ${label} as a whole number from -${LARGEST} to ${LARGEST}`;
    datum = datum.finite(range).int(whole).min(-LARGEST, range).max(LARGEST, range);
  }
  const typeRequired = "Unit type is required";
  return z.object({
    unit_id: z.number(),
    unit_type: z.string({ invalid_type_error: typeRequired, required_error: typeRequired }).min(1, typeRequired),
    datum,
    player: z.string().min(1, "Player is required").optional(),
    game: z.string().min(1, "Game ID is required").optional(),
  });
}

export type ScoreRecord = z.infer<ReturnType<typeof scoreRecordSchema>>;
