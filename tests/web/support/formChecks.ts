import type { ZodTypeAny } from "zod";
import { errorMapFromIssues, type CheckWording } from "../../../web/ui/formChecks";

/** What the form would show: the error map of one check, or null when it passes. */
export function shown(schema: ZodTypeAny, value: unknown, fields: string[], wording?: CheckWording) {
  const result = schema.safeParse(value);
  return result.success ? null : errorMapFromIssues(result.error.issues, fields, wording);
}
