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

/** Words a failed check for the operator: which value, what is wrong with it. */
export type CheckWording = (issue: ZodIssue) => string;

/**
 * Turns failed checks into the messages under the fields. Each check files its message under
 * the first element of its path, a later one replacing an earlier one. A check of a field the
 * form does not show would otherwise leave the operator with a form that silently refuses to
 * save, so it is reported under the name field, in the operator's words, unless the name has a
 * message of its own.
 */
export function errorMapFromIssues(issues: readonly ZodIssue[], shownFields: readonly string[], wording: CheckWording = plainCheckText): ErrorMap {
  const map: ErrorMap = {};
  let hidden: ZodIssue | undefined;
  for (const issue of issues) {
    const field = issue.path.length > 0 ? String(issue.path[0]) : "";
    if (shownFields.includes(field)) {
      map[field] = issue.message;
    } else {
      hidden = issue;
    }
  }
  if (hidden !== undefined && map.name === undefined) map.name = hidden.path.length > 0 ? wording(hidden) : hidden.message;
  return map;
}

const typeWords: Record<string, string> = {
  string: "text",
  number: "a number",
  float: "a number",
  integer: "a whole number",
  bigint: "a whole number",
  boolean: "yes or no",
};

/** "a", "a or b", "a, b or c". */
function orList(words: readonly string[]): string {
  return words.length <= 1 ? (words[0] ?? "") : `${words.slice(0, -1).join(", ")} or ${words.at(-1)}`;
}

/** The choices of an enum as the checker names its expected type ("'table' | 'slide'"), else none. */
function choicesOf(expected: string): string[] | undefined {
  const parts = expected.split(" | ");
  return parts.every((p) => /^'.*'$/.test(p)) ? parts.map((p) => p.slice(1, -1)) : undefined;
}

function mustBe(expected: string): string {
  const choices = choicesOf(expected);
  if (choices) return `must be ${orList(choices)}`;
  const word = typeWords[expected];
  // A list or a group of settings in place of a value is damaged data, not a typing slip.
  return word ? `must be ${word}` : "cannot be read";
}

/** What is wrong with one checked value, as the end of a sentence: "is missing", "must be a number". */
export function problemOf(issue: ZodIssue): string {
  switch (issue.code) {
    case "invalid_type": {
      if (issue.received !== "undefined") return mustBe(issue.expected);
      const choices = choicesOf(issue.expected);
      return choices ? `is missing (${orList(choices)})` : "is missing";
    }
    case "invalid_enum_value":
      return `must be ${orList(issue.options.map(String))}, not ${JSON.stringify(issue.received)}`;
    case "invalid_literal":
      return `must be ${JSON.stringify(issue.expected)}`;
    case "invalid_union": {
      const expected = issue.unionErrors.flatMap((e) => e.issues).flatMap((i) => (i.code === "invalid_type" ? [i.expected] : []));
      const words = [...new Set(expected)].map((e) => typeWords[e]).filter((w): w is string => w !== undefined);
      return words.length > 0 ? `must be ${orList(words)}` : "is not valid";
    }
    default:
      return `is not valid (${issue.message})`;
  }
}

/** "filteredUnits" or "opt_in" as words: "filtered units", "opt in". */
export function wordsOf(name: string): string {
  return name
    .replace(/([a-z0-9])([A-Z])/g, "$1 $2")
    .replace(/_/g, " ")
    .toLowerCase();
}

/** "Where: what problem." Either part may be missing; the sentence starts with a capital. */
export function checkSentence(where: string | undefined, what: string | undefined, problem: string): string {
  const text = where ? (what ? `${where}: ${what} ${problem}` : `${where} ${problem}`) : `${what ?? "the value"} ${problem}`;
  return `${text.charAt(0).toUpperCase()}${text.slice(1)}.`;
}

/** "entry 2 of <what>" for a path's trailing list indexes. */
export function entriesOf(what: string, indexes: readonly (string | number)[]): string {
  return indexes.reduce<string>((inner, index) => (typeof index === "number" ? `entry ${index + 1} of ${inner}` : inner), what);
}

/**
 * The wording of a check for a form that knows nothing more of its record: the field's name in
 * words, with the entry when the check is of one entry of a list.
 */
export function plainCheckText(issue: ZodIssue): string {
  const path = issue.path;
  let named = path.length - 1;
  while (named > 0 && typeof path[named] === "number") named--;
  const what = entriesOf(wordsOf(String(path[named])), path.slice(named + 1));
  return checkSentence(undefined, what, problemOf(issue));
}

/** A failure other than a check: its own message under the name, else the form's fallback. */
export function errorMapFromFailure(failure: unknown, fallback: string): ErrorMap {
  return { name: errorText(failure, fallback) };
}
