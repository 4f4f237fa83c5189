/**
 * The record's values for the named columns, in column order, leaving out absent and
 * undefined ones (null is a value). Keys that name no column never reach the statement.
 */
export function pickColumns<T extends object>(record: T, columns: readonly string[]): Record<string, any> {
  const picked: Record<string, unknown> = {};
  for (const column of columns) {
    const value = (record as Record<string, unknown>)[column];
    if (value !== undefined) picked[column] = value;
  }
  return picked;
}
