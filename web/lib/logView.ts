// What a console line carries in place of a record. The page's console keeps the values it was
// given (with the developer tools enabled, the last messages and everything they reach stay
// alive), so a line that logs a whole game holds the whole game, however large, long after the
// page has dropped it. A view is a small fresh copy: a few levels, a few members per level, a
// few hundred values in all, short texts, and the size of what it leaves out.

const DEPTH = 8;
const MEMBERS = 20;
const VALUES = 400;
const TEXT = 200;

function view(value: unknown, depth: number, budget: { left: number }): unknown {
  if (typeof value === "string") return value.length > TEXT ? `${value.slice(0, TEXT)}… (${value.length} characters)` : value;
  if (typeof value === "bigint") return `${value}n`;
  if (value === null || typeof value !== "object") return value;
  if (value instanceof Error) return { name: value.name, message: view(value.message, depth, budget) };
  if (Array.isArray(value)) {
    if (depth >= DEPTH || budget.left <= 0) return `[list of ${value.length}]`;
    const shown: unknown[] = [];
    for (const item of value.slice(0, MEMBERS)) {
      if (budget.left-- <= 0) break;
      shown.push(view(item, depth + 1, budget));
    }
    if (value.length > shown.length) shown.push(`… ${value.length - shown.length} more`);
    return shown;
  }
  if (depth >= DEPTH || budget.left <= 0) return "{object}";
  // Only the first members are visited: an object of a million keys costs no more than a small one.
  const out: Record<string, unknown> = {};
  let count = 0;
  for (const key in value) {
    if (!Object.hasOwn(value, key)) continue;
    if (count++ === MEMBERS || budget.left-- <= 0) {
      out["…"] = "more keys";
      break;
    }
    out[key] = view((value as Record<string, unknown>)[key], depth + 1, budget);
  }
  return out;
}

/** A bounded copy of `value` for a console line: its cost and what it keeps alive do not grow with the value. */
export function logView(value: unknown): unknown {
  return view(value, 0, { left: VALUES });
}
