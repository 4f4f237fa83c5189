import { z, type ZodIssue } from "zod";

// The checks of the record forms. They only judge: a form always saves its own working copy,
// never the parsed result, so keys these schemas do not name (a slide's Markdown, colours
// added later) reach the store untouched. `passthrough` keeps the parsed values honest too.

const nameOf = (message: string) => z.string().min(3, { message });

const optionalText = z.string().optional();
const optionalTextOrNull = z.string().nullable().optional();
const optionalNumberOrNull = z.number().nullable().optional();

export const playerSchema = z.object({ name: nameOf("Please supply a player name.") }).passthrough();

export const rosterNewSchema = z
  .object({ name: nameOf("Please supply a roster name."), description: z.string() })
  .passthrough();

export const rosterEditSchema = rosterNewSchema
  .extend({ allow: z.array(z.string()), deny: z.array(z.string()) })
  .passthrough();

const displaySchema = z
  .object({
    title: optionalText,
    rows: z.number().optional(),
    offset: z.number().optional(),
    direction: z.enum(["descending", "ascending"]).optional(),
    sortUnit: z.union([z.number(), z.string()]).optional(),
    backgroundImage: optionalText,
    backgroundVideo: optionalTextOrNull,
    titleImage: optionalTextOrNull,
    category: z.enum(["table", "slide"]),
    filteredUnits: z.array(z.string()),
  })
  .passthrough();

const gameDataSchema = z
  .object({
    theme: optionalText,
    colors: z
      .object({
        background: optionalText,
        text: optionalText,
        primary: optionalText,
        secondary: optionalText,
        tertiary: optionalText,
        tableHeader: optionalText,
        tableRow: optionalText,
        tableAlt: optionalText,
      })
      .passthrough()
      .optional(),
    fonts: z.object({ header: optionalText, player: optionalText, score: optionalText }).passthrough().optional(),
    media: z
      .object({
        backgroundImage: optionalTextOrNull,
        logoImage: optionalTextOrNull,
        logoImagePosition: optionalTextOrNull,
        backgroundImageOpacity: optionalNumberOrNull,
        logoImageOpacity: optionalNumberOrNull,
        logoImageScale: optionalNumberOrNull,
        logoImageHorizontalOffset: optionalNumberOrNull,
        logoImageVerticalOffset: optionalNumberOrNull,
      })
      .passthrough()
      .optional(),
    placement: z
      .object({
        paddingFrame: z
          .object({ top: optionalText, bottom: optionalText, left: optionalText, right: optionalText })
          .passthrough()
          .optional(),
      })
      .passthrough()
      .optional(),
    mechanics: z
      .object({
        units: z.array(z.object({ name: z.string(), type: z.string(), id: z.number() }).passthrough()).optional(),
      })
      .passthrough()
      .optional(),
    displays: z.array(displaySchema).optional(),
  })
  .passthrough();

export const gameSchema = z
  .object({
    name: nameOf("Please supply a game name."),
    description: z.string(),
    roster: z.string().nullable().optional(),
    data: gameDataSchema.optional(),
  })
  .passthrough();

/** Typed with no record at hand, the delete forms expect this text. */
export const DELETE_ANYWAY = "DELETE ME ANYWAY";

/** Deleting asks for the record's exact name. */
export function deleteSchema(expectedName: string | null | undefined) {
  return z.object({ name: z.literal(expectedName ?? DELETE_ANYWAY) }).passthrough();
}

/** Field name to message, as the forms show them. */
export type ErrorMap = Record<string, string>;

/**
 * Turns failed checks into the messages under the fields. Each check files its message under
 * the first element of its path, a later one replacing an earlier one. A check of a field the
 * form does not show would otherwise leave the operator with a form that silently refuses to
 * save, so it is reported under the name field, with its path, unless the name has a message
 * of its own.
 */
export function errorMapFromIssues(issues: readonly ZodIssue[], shownFields: readonly string[]): ErrorMap {
  const map: ErrorMap = {};
  let hidden: string | undefined;
  for (const issue of issues) {
    const field = issue.path.length > 0 ? String(issue.path[0]) : "";
    if (shownFields.includes(field)) {
      map[field] = issue.message;
    } else {
      hidden = issue.path.length > 0 ? `${issue.path.join(".")}: ${issue.message}` : issue.message;
    }
  }
  if (hidden !== undefined && map.name === undefined) map.name = hidden;
  return map;
}

/** A failure other than a check: its own message under the name, else the form's fallback. */
export function errorMapFromFailure(failure: unknown, fallback: string): ErrorMap {
  const message =
    failure instanceof Error
      ? failure.message
      : typeof failure === "string"
        ? failure
        : failure && typeof failure === "object" && typeof (failure as { message?: unknown }).message === "string"
          ? (failure as { message: string }).message
          : "";
  return { name: message || fallback };
}
