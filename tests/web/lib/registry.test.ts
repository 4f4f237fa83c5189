import { describe, expect, it } from "vitest";
import { entryOf } from "../../../web/lib/registry";

describe("entryOf", () => {
  const registry = { home: "games list", players: "players list" } as const;

  it.each([
    ["an entry", "players", "players list"],
    ["a key without an entry", "unknownThing", undefined],
    ["an inherited name", "toString", undefined],
    ["the prototype's name", "__proto__", undefined],
    ["the empty text", "", undefined],
  ])("%s", (_n, key, expected) => {
    expect(entryOf(registry, key)).toBe(expected);
  });
});
