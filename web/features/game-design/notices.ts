// What a design tab says, where it opens, about what it cannot read of the stored design:
// the record is the operator's own file, also written by other programs.
import { gameDataProblems, isRecordObject, type Game, type GameDataProblem } from "../../data";

const problemsOf = new WeakMap<object, GameDataProblem[]>();

/** The problems of a stored game's data, worked out once per stored value (the walk follows the data's size). */
export function storedProblems(stored: Game | undefined): GameDataProblem[] {
  const data = stored?.data;
  if (!isRecordObject(data)) return gameDataProblems(data);
  let problems = problemsOf.get(data);
  if (!problems) {
    problems = gameDataProblems(data);
    problemsOf.set(data, problems);
  }
  return problems;
}

/** What every tab's save does with a broken part that it does not edit. */
const ANY_TAB = {
  data: "Each tab starts from an empty design, and Edit saves it in its place.",
  deep: "Edit saves the design without it.",
};

/**
 * The tab's lines: each problem of one of the tab's own parts with what its Edit does, and the
 * problems every save mends (the design as a whole, values nested too deep).
 */
export function noticesFor(problems: readonly GameDataProblem[], own: Readonly<Record<string, string>>): string[] {
  const lines: string[] = [];
  for (const problem of problems) {
    const mend = problem.part in own ? own[problem.part] : problem.part === "data" ? ANY_TAB.data : problem.deep ? ANY_TAB.deep : undefined;
    if (mend !== undefined) lines.push(mend ? `${problem.message} ${mend}` : problem.message);
  }
  return lines;
}

/** The usual mend of a tab's own part. */
export const SAVED_IN_PLACE = "Edit saves this tab's settings in its place.";

/** A part that a tab's save writes without showing it: a broken one is saved empty. */
export const SAVED_EMPTY = "Edit saves an empty set in its place.";
