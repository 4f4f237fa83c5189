/** A stored count or size as its field shows it: missing, empty or a stored 0 show an empty field. */
export function countFieldText(value: unknown): string {
  if (value === undefined || value === null || value === 0) return "";
  // eslint-disable-next-line @typescript-eslint/no-base-to-string -- a stored value of any kind shows as its text
  return String(value);
}
