import type { ZodIssue } from "zod";
import { checkSentence, entriesOf, plainCheckText, problemOf, wordsOf } from "../../ui/formChecks";

// The game form shows only the name and the description; a failed check of the design data (a
// display without its kind, a unit without its id) is named here the way the game view names it:
// by tab, display or unit, with the display's title or the unit's name to find it by.

const displayFields: Record<string, string> = {
  title: "the title",
  rows: "the number of rows",
  offset: "the number of skipped top rows",
  direction: "the direction",
  sortUnit: "the sort unit",
  category: "the kind",
  filteredUnits: "the list of units to show",
  backgroundImage: "the background image",
  backgroundVideo: "the background video",
  titleImage: "the header image",
};

const tabs: Record<string, string> = { theme: "Styles", colors: "Styles", fonts: "Styles", media: "Media", placement: "Layout" };

const TITLE_LIMIT = 40;

function entryOfList(list: unknown, index: number): Record<string, unknown> | undefined {
  const entry: unknown = Array.isArray(list) ? list[index] : undefined;
  return entry !== null && typeof entry === "object" ? (entry as Record<string, unknown>) : undefined;
}

/** ` "High Scores"` after a display's or unit's number, when it has a usable text. */
function called(text: unknown): string {
  if (typeof text !== "string" || text.trim() === "") return "";
  const t = text.trim();
  return ` "${t.length > TITLE_LIMIT ? `${t.slice(0, TITLE_LIMIT - 1)}…` : t}"`;
}

type Path = readonly (string | number)[];

/** The part of a list of numbered things (displays, units): "Display 2 "Finals": the kind". */
function numbered(noun: string, list: unknown, nameKey: string, rest: Path, fieldWords: Record<string, string>, problem: string) {
  const [index, field, ...deeper] = rest;
  if (typeof index !== "number") return checkSentence(undefined, `the list of ${noun}s`, problem);
  const where = `${noun.charAt(0).toUpperCase()}${noun.slice(1)} ${index + 1}${called(entryOfList(list, index)?.[nameKey])}`;
  if (field === undefined) return checkSentence(where, undefined, problem);
  const what = fieldWords[String(field)] ?? `the ${wordsOf(String(field))}`;
  return checkSentence(where, entriesOf(what, deeper), problem);
}

function settingWords(section: string, rest: Path): string {
  const [key, deeper] = rest;
  switch (section) {
    case "theme":
      return "the theme";
    case "colors":
      return key === undefined ? "the colours" : `the ${wordsOf(String(key))} colour`;
    case "fonts":
      return key === undefined ? "the fonts" : `the ${wordsOf(String(key))} font`;
    case "media":
      return key === undefined ? "the media settings" : `the ${wordsOf(String(key))}`;
    case "placement":
      if (key === undefined) return "the layout settings";
      return key === "paddingFrame" && deeper !== undefined ? `the ${wordsOf(String(deeper))} padding` : "the padding";
    default:
      return ["the", ...[section, ...rest].map((p) => (typeof p === "number" ? `entry ${p + 1}` : wordsOf(p)))].join(" ");
  }
}

/** A failed check of a game field that the form does not show, in the operator's words. */
export function wordGameCheck(issue: ZodIssue, game: Record<string, unknown>): string {
  const [top, section, ...rest] = issue.path;
  const problem = problemOf(issue);
  if (top === "roster") return "The chosen roster is not valid: choose the roster again.";
  if (top !== "data") return plainCheckText(issue);
  if (section === undefined) return checkSentence(undefined, "the game's design settings", problem);
  const data = game.data as Record<string, unknown> | undefined;
  if (section === "displays") return numbered("display", data?.displays, "title", rest, displayFields, problem);
  if (section === "mechanics") {
    const mechanics = data?.mechanics as Record<string, unknown> | undefined;
    if (rest[0] !== "units") return checkSentence("Mechanics", "the unit settings", problem);
    return numbered("unit", mechanics?.units, "name", rest.slice(1), {}, problem);
  }
  return checkSentence(tabs[String(section)] ?? "Design settings", settingWords(String(section), rest), problem);
}
