import { z } from "zod";
import type { ZodIssue } from "zod";
import { checkSentence, nameOf, plainCheckText, problemOf } from "../../ui/formChecks";

export const rosterNewSchema = z.object({ name: nameOf("Please supply a roster name."), description: z.string() }).passthrough();

export const rosterEditSchema = rosterNewSchema.extend({ allow: z.array(z.string()), deny: z.array(z.string()) }).passthrough();

/** The roster view's headings of the four lists, which the form does not show. */
const listHeadings: Record<string, string> = { allow: "Participants", deny: "Banned Players", opt_in: "Opt In", opt_out: "Opt Out" };

/** A failed check of a roster's list, named by the roster view's heading of it. */
export function wordRosterCheck(issue: ZodIssue): string {
  const [list, index] = issue.path;
  const where = listHeadings[String(list)];
  if (where === undefined) return plainCheckText(issue);
  return checkSentence(where, typeof index === "number" ? `entry ${index + 1}` : "the list", problemOf(issue));
}
