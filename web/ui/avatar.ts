import { createAvatar } from "@dicebear/core";
import { shapes } from "@dicebear/collection";

const cache = new Map<string, string>();

/** A deterministic geometric picture for a seed, as a data URL; one seed always gives one picture. */
export function generatedAvatar(seed: string, size: number): string {
  const key = `${size}\u0000${seed}`;
  let uri = cache.get(key);
  if (uri === undefined) {
    uri = createAvatar(shapes, { seed, size }).toDataUri();
    if (cache.size > 500) cache.clear();
    cache.set(key, uri);
  }
  return uri;
}
