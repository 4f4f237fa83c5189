// How the whole front-end reads a failure as text. The host rejects with its error text itself
// (a plain text), our own code throws Errors, and a few libraries throw objects that only look
// like errors (a text `message` and nothing else).

export interface ErrorTextRule {
  /**
   * Only an Error's message counts. The stores read failures this way: a plain text from the
   * SQL plugin is not worth showing, so it reads as the store's fallback.
   */
  errorsOnly?: boolean;
}

function ownText(failure: unknown, errorsOnly: boolean): string | undefined {
  if (failure instanceof Error) return failure.message;
  if (errorsOnly) return undefined;
  if (typeof failure === "string") return failure;
  if (failure !== null && typeof failure === "object") {
    const message = (failure as { message?: unknown }).message;
    if (typeof message === "string") return message;
  }
  return undefined;
}

/**
 * The failure's own text: an Error's message, a plain text as it stands, or an error-like
 * object's message. With a `fallback`, a failure that has no text of its own, or an empty one,
 * reads as the fallback; without one, its own text stands even when empty, and a failure with
 * none is written out as it is (`String`).
 */
export function errorText(failure: unknown, fallback?: string, { errorsOnly = false }: ErrorTextRule = {}): string {
  const own = ownText(failure, errorsOnly);
  if (fallback !== undefined) return own || fallback;
  return own ?? String(failure);
}
