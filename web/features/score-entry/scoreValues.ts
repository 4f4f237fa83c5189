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

/** The record handed to the score store, checked before it is saved. */
export const scoreSchema = z.object({
  unit_id: z.number(),
  unit_type: z.string().min(1, "Unit type is required"),
  // A value too large for a number reads as Infinity: refused rather than stored as 0.
  datum: z.number().finite(),
  player: z.string().min(1, "Player is required").optional(),
  game: z.string().min(1, "Game ID is required").optional(),
});

export type ScoreRecord = z.infer<typeof scoreSchema>;
