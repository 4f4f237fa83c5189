// What each design tab checks before it saves. The styles, media, layout and mechanics tabs
// save their own working copy (the checks only judge it); the display configuration tab saves
// the checked displays, whose row counts, skipped rows and sort units it converts.
import { z } from "zod";
import { nameOf } from "../../ui/formChecks";

export const NAME_MESSAGE = "Please supply a game name.";
export const PADDING_MESSAGE = "Must be a plain number, such as 5";
export const NOT_A_NUMBER = "Must be a valid number";

const text = z.string().optional();

/** A padding as stored: text or a number that reads as a number ("" and blanks read as 0). */
const padding = z
  .union([z.string(), z.number()])
  .nullable()
  .optional()
  .refine((v) => v === undefined || v === null || Number.isFinite(Number(v)), { message: PADDING_MESSAGE });

const placement = z
  .object({
    paddingFrame: z.object({ top: padding, bottom: padding, left: padding, right: padding }).passthrough().optional(),
  })
  .passthrough()
  .optional();

export const stylesSchema = z
  .object({
    name: nameOf(NAME_MESSAGE),
    description: z.string(),
    data: z
      .object({
        theme: text,
        colors: z
          .object({
            background: text,
            text: text,
            primary: text,
            secondary: text,
            tertiary: text,
            tableHeader: text,
            tableRow: text,
            tableAlt: text,
          })
          .passthrough()
          .optional(),
        fonts: z.object({ header: text, player: text, score: text }).passthrough().optional(),
        placement,
        displays: z.array(z.any()).optional(),
        backgroundImage: text,
      })
      .passthrough(),
  })
  .passthrough();

export const layoutSchema = z
  .object({
    name: nameOf(NAME_MESSAGE),
    description: z.string(),
    data: z.object({ placement }).passthrough(),
  })
  .passthrough();

const percent = (max: number) =>
  z
    .number({ invalid_type_error: "Must be a number" })
    .min(0, { message: `Must be between 0 and ${max}` })
    .max(max, { message: `Must be between 0 and ${max}` })
    .optional();

export const mediaSchema = z
  .object({
    data: z
      .object({
        media: z
          .object({
            backgroundImage: z.string().nullable().optional(),
            backgroundImageOpacity: percent(100),
            logoImage: z.string().nullable().optional(),
            logoImageOpacity: percent(100),
            logoImagePosition: text,
            logoImageHorizontalOffset: z.number({ invalid_type_error: "Must be a number" }).optional(),
            logoImageVerticalOffset: z.number({ invalid_type_error: "Must be a number" }).optional(),
            logoImageScale: percent(50),
          })
          .passthrough()
          .optional(),
      })
      .passthrough(),
  })
  .passthrough();

export const mechanicsSchema = z
  .object({
    name: text,
    description: text,
    data: z
      .object({
        mechanics: z
          .object({
            units: z
              .array(
                z
                  .object({
                    id: z.union([z.number(), z.bigint()]).optional(),
                    name: z.string(),
                    type: z.string(),
                    data: z.record(z.any()).optional(),
                  })
                  .passthrough(),
              )
              .optional(),
          })
          .passthrough()
          .optional(),
      })
      .passthrough()
      .optional(),
  })
  .passthrough();

/** A base-10 whole number from its leading digits (blanks and a sign before them allowed), or NaN. */
export function leadingWholeNumber(value: string): number {
  return /^\s*[+-]?\d/.test(value) ? Number.parseInt(value, 10) : Number.NaN;
}

/**
 * The most rows a table can be given: what a screen can show. At 100 rows a 1080-line board gives
 * each row about ten pixels; more would draw rows nobody can read (a stored 1,000,000,000 froze
 * the windows).
 */
export const MAX_ROWS = 100;

/** A count (text read from its leading digits, or a number) as a whole number within its range, or why not. */
export function readCount(value: string | number, min: number, max?: number): { value: number } | { message: string } {
  const n = typeof value === "number" ? value : leadingWholeNumber(value);
  if (Number.isNaN(n)) return { message: NOT_A_NUMBER };
  if (n < min) return { message: `Must be at least ${min}` };
  if (max !== undefined && !(n <= max)) return { message: `Must be at most ${max}` };
  return { value: n };
}

/**
 * A count typed as text (or stored as a number), read as a whole number of at least `min` (and
 * at most `max`). With `emptyIsAbsent`, a field that was typed and emptied again counts as never
 * typed.
 */
function count(min: number, emptyIsAbsent: boolean, max?: number) {
  return z.union([z.string(), z.number()]).transform((value, ctx): number | undefined => {
    if (emptyIsAbsent && typeof value === "string" && value.trim() === "") return undefined;
    const read = readCount(value, min, max);
    if ("message" in read) {
      ctx.addIssue({ code: z.ZodIssueCode.custom, message: read.message });
      return z.NEVER;
    }
    return read.value;
  });
}

/** A sort unit as stored: a number, or text read as a whole number; text without digits gives none. */
const sortUnit = z
  .union([z.string(), z.number()])
  .transform((v) => {
    if (typeof v === "number") return v;
    const n = leadingWholeNumber(v);
    return Number.isNaN(n) ? undefined : n;
  })
  .optional();

/** One display as the configuration tab checks and converts it: only these keys come out. */
export const displaySchema = z.object({
  title: z.string(),
  rows: count(1, false, MAX_ROWS),
  offset: count(0, true).optional(),
  direction: z.enum(["ascending", "descending"]).optional(),
  sortUnit,
  titleImage: z.string().nullable().optional(),
  showAvatars: z.boolean().optional(),
  showSubHeaders: z.boolean().optional(),
  category: z.enum(["table", "slide"]).optional(),
  filteredUnits: z.array(z.string()).optional(),
  markdown: z.string().optional(),
});

export const displayConfigSchema = z
  .object({
    name: nameOf(NAME_MESSAGE),
    description: z.string(),
    data: z.object({ displays: z.array(displaySchema) }).passthrough(),
  })
  .passthrough();

export type CheckedDisplay = z.output<typeof displaySchema>;
