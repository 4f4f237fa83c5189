// The rows of the alternate ids dialog. Each row has an identity of its own, so renaming an
// entry edits it where it stands: its place, its focus and every other entry stay as they were
// while the operator types, even when the key briefly equals another one.

export interface IdRow {
  rowId: number;
  key: string;
  value: string;
}

let lastRowId = 0;
const nextRowId = () => ++lastRowId;

/** Rows of stored ids, in stored order. */
export function rowsFromIds(ids: unknown): IdRow[] {
  if (!ids || typeof ids !== "object" || Array.isArray(ids)) return [];
  return Object.entries(ids as Record<string, unknown>).map(([key, value]) => ({
    rowId: nextRowId(),
    key,
    // eslint-disable-next-line @typescript-eslint/no-base-to-string -- a stored value of any kind shows as its text
    value: typeof value === "string" ? value : String(value ?? ""),
  }));
}

export function renameRow(rows: readonly IdRow[], rowId: number, key: string): IdRow[] {
  return rows.map((row) => (row.rowId === rowId ? { ...row, key } : row));
}

export function setRowValue(rows: readonly IdRow[], rowId: number, value: string): IdRow[] {
  return rows.map((row) => (row.rowId === rowId ? { ...row, value } : row));
}

export function removeRow(rows: readonly IdRow[], rowId: number): IdRow[] {
  return rows.filter((row) => row.rowId !== rowId);
}

export const isFilled = (text: string) => text.trim() !== "";

/** Adds the new entry as typed; an entry of the same key takes the new value instead. */
export function addEntry(rows: readonly IdRow[], key: string, value: string): IdRow[] {
  const index = rows.findIndex((row) => row.key === key);
  if (index >= 0) return rows.map((row, i) => (i === index ? { ...row, value } : row));
  return [...rows, { rowId: nextRowId(), key, value }];
}

/**
 * The ids to store, in row order. Two rows that ended up with the same key become one entry:
 * the lower row's value wins and the entry keeps the upper row's place, as a new entry of an
 * existing key does.
 */
export function idsFromRows(rows: readonly IdRow[]): Record<string, string> {
  const ids = new Map<string, string>();
  for (const row of rows) ids.set(row.key, row.value);
  // fromEntries makes own properties even of keys such as "__proto__".
  return Object.fromEntries(ids);
}
