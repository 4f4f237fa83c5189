/**
 * The entry of a registry (a record typed by its keys, so that a missing entry is a type error)
 * for a key read at run time. A key the registry does not hold, inherited names such as
 * "toString" included, gives undefined.
 */
export function entryOf<K extends string, V>(registry: Readonly<Record<K, V>>, key: string): V | undefined {
  return Object.hasOwn(registry, key) ? registry[key as K] : undefined;
}
