/** Rows that every list action asks for at most. */
export const LIST_LIMIT = 1000;

/** A plugin failure is a plain text, not worth showing; an Error of ours carries a message. */
export function errorText(error: unknown, fallback: string): string {
  return error instanceof Error ? error.message : fallback;
}
