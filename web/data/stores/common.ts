import { errorText } from "../../lib/errorText";

/** Rows that every list action asks for at most. */
export const LIST_LIMIT = 1000;

/**
 * The list with a just-created record at its end. A full read running beside the create may have
 * read the new row already and landed first; then the record takes that row's place instead, so
 * that it is never listed twice.
 */
export function withCreated<T extends { id: number }>(list: T[], created: T): T[] {
  if (!list.some((item) => item.id === created.id)) return [...list, created];
  return list.map((item) => (item.id === created.id ? created : item));
}

interface ActionFailure<S> {
  /** Console text of a failure, "Failed to ..." */
  log: string;
  /** The error kept when the failure carries no message of its own. */
  fallback: string;
  /** Keys set on failure besides error (the fetch-all actions empty their list). */
  reset?: Partial<S>;
  /** Whether the caller gets the failure too. */
  passOn?: boolean;
}

type StoreSet<S> = (partial: Partial<S>) => void;
type StoreBase = { loading: boolean; error: string | null };

/**
 * The steps every asynchronous store action shares: loading raised and error cleared; a
 * failure logged and kept as text (and passed on when asked); loading lowered in every case.
 */
export function storeAction<S extends StoreBase, T>(set: StoreSet<S>, failure: ActionFailure<S> & { passOn: true }, body: () => Promise<T>): Promise<T>;
export function storeAction<S extends StoreBase>(set: StoreSet<S>, failure: ActionFailure<S>, body: () => Promise<unknown>): Promise<void>;
export async function storeAction<S extends StoreBase, T>(set: StoreSet<S>, failure: ActionFailure<S>, body: () => Promise<T>): Promise<T | void> {
  set({ loading: true, error: null } as Partial<S>);
  try {
    return await body();
  } catch (error) {
    console.error(failure.log, error);
    // A plugin failure is a plain text, not worth showing; an Error of ours carries a message.
    set({ error: errorText(error, failure.fallback, { errorsOnly: true }), ...failure.reset } as Partial<S>);
    if (failure.passOn) throw error;
  } finally {
    set({ loading: false } as Partial<S>);
  }
}
