import { z, type ZodIssue } from "zod";
import { errorText } from "../lib/errorText";

// What every record form checks besides its kind's own schema, which sits with that kind's form. The
// checks only judge: a form always saves its own working copy, never the parsed result, so keys the
// schemas do not name (a slide's Markdown, colours added later) reach the store untouched.
// `passthrough` keeps the parsed values honest too.

/** A record's name: at least three UTF-16 units, blanks counted. */
export const nameOf = (message: string) => z.string().min(3, { message });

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
  return { name: errorText(failure, fallback) };
}
