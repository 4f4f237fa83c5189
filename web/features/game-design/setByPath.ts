// Writes into a form's working copy by a dotted path, making the levels on the way.
//
//   setByPath(target, "data.colors.background", "#000000")
//   setByPath(target, "data.displays[2].rows", "7")
//
// A segment "name[digits]" on the way addresses an item of the list `name` (made an empty list
// when it is not one; the item made an empty object when missing); any other segment on the way
// is an object key (made an empty object when it does not hold one). The last segment is always
// a plain key.

const INDEXED = /^(.*)\[(\d+)\]$/;

type Bag = Record<string, unknown>;

const isObject = (v: unknown): v is Bag => v !== null && typeof v === "object" && !Array.isArray(v);

export function setByPath<T extends object>(target: T, path: string, value: unknown): T {
  const segments = path.split(".");
  let at = target as unknown as Bag;
  for (const segment of segments.slice(0, -1)) {
    const indexed = INDEXED.exec(segment);
    if (indexed) {
      const [, name, digits] = indexed;
      if (!Array.isArray(at[name])) at[name] = [];
      const list = at[name] as unknown[];
      const index = Number(digits);
      if (list[index] === undefined || list[index] === null || typeof list[index] !== "object") list[index] = {};
      at = list[index] as Bag;
    } else {
      if (!isObject(at[segment])) at[segment] = {};
      at = at[segment] as Bag;
    }
  }
  at[segments[segments.length - 1]] = value;
  return target;
}
