import { describe, expect, it } from "vitest";
import { addEntry, idsFromRows, removeRow, renameRow, rowsFromIds, setRowValue } from "../../../../web/features/players/alternateIds";

const keysOf = (rows: { key: string }[]) => rows.map((r) => r.key);

describe("alternate id rows", () => {
  it("reads stored ids in order, each with its own row id", () => {
    const rows = rowsFromIds({ tag: "0a0b0c0d", badge_no: "7", card: "x" });
    expect(rows.map(({ key, value }) => [key, value])).toEqual([
      ["tag", "0a0b0c0d"],
      ["badge_no", "7"],
      ["card", "x"],
    ]);
    expect(new Set(rows.map((r) => r.rowId)).size).toBe(3);
  });

  it.each([null, undefined, "tag", ["a"], 5])("reads %j as no ids", (ids) => {
    expect(rowsFromIds(ids)).toEqual([]);
  });

  it("renames in place: same row, same place, others untouched", () => {
    const rows = rowsFromIds({ tag: "1", card: "2", pin: "3" });
    const renamed = renameRow(rows, rows[0].rowId, "badge");
    expect(keysOf(renamed)).toEqual(["badge", "card", "pin"]);
    expect(renamed[0].rowId).toBe(rows[0].rowId);
    expect(renamed[1]).toBe(rows[1]);
  });

  it("does not merge while a key passes through another row's key", () => {
    const rows = rowsFromIds({ card: "1", cart: "2" });
    // Typing "cart" -> "car" -> "card" in the second row.
    let edited = renameRow(rows, rows[1].rowId, "car");
    edited = renameRow(edited, rows[1].rowId, "card");
    expect(edited.map(({ key, value }) => [key, value])).toEqual([
      ["card", "1"],
      ["card", "2"],
    ]);
    edited = renameRow(edited, rows[1].rowId, "cards");
    expect(idsFromRows(edited)).toEqual({ card: "1", cards: "2" });
  });

  it("resolves a key left equal on save: the lower row's value in the upper row's place", () => {
    const rows = rowsFromIds({ a: "1", b: "2", c: "3" });
    const ids = idsFromRows(renameRow(rows, rows[2].rowId, "a"));
    expect(Object.entries(ids)).toEqual([
      ["a", "3"],
      ["b", "2"],
    ]);
  });

  it("edits values and removes rows by row id, whatever the key holds", () => {
    const rows = rowsFromIds({ badge_no_1: "1", "": "2", "a.b": "3" });
    expect(idsFromRows(setRowValue(rows, rows[1].rowId, "22"))).toEqual({ badge_no_1: "1", "": "22", "a.b": "3" });
    expect(idsFromRows(removeRow(rows, rows[0].rowId))).toEqual({ "": "2", "a.b": "3" });
  });

  it("adds a new entry at the end, or gives its value to the entry of that key", () => {
    const rows = rowsFromIds({ tag: "1", card: "2" });
    expect(idsFromRows(addEntry(rows, "pin", " 9 "))).toEqual({ tag: "1", card: "2", pin: " 9 " });
    const replaced = addEntry(rows, "tag", "5");
    expect(Object.entries(idsFromRows(replaced))).toEqual([
      ["tag", "5"],
      ["card", "2"],
    ]);
    expect(replaced[0].rowId).toBe(rows[0].rowId);
  });

  it("keeps a key that object literals treat specially", () => {
    const ids = idsFromRows(addEntry([], "__proto__", "x"));
    expect(Object.keys(ids)).toEqual(["__proto__"]);
    expect(JSON.parse(JSON.stringify(ids))).toEqual(JSON.parse('{"__proto__":"x"}'));
  });
});
