import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";

// Each test gets a fresh generator, so its sequence starts at 0.
async function freshSnowflake() {
  vi.resetModules();
  return import("../../../web/data/snowflake");
}

const EPOCH = 1704067200000;
const sequenceOf = (id: bigint) => Number(id & 0xfffn);

describe("generateSnowflake", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["Date"] }));
  afterEach(() => vi.useRealTimers());

  test.each([
    ["1 ms after the epoch, sequence 0", 1, 0, "4198400"],
    ["at the epoch, sequence 5", 0, 5, "4101"],
  ])("%s", async (_name, offset, skip, text) => {
    const { generateSnowflake, SNOWFLAKE_EPOCH } = await freshSnowflake();
    expect(SNOWFLAKE_EPOCH).toBe(EPOCH);
    vi.setSystemTime(EPOCH + offset);
    for (let i = 0; i < skip; i++) generateSnowflake();
    expect(generateSnowflake().toString()).toBe(text);
  });

  test("the layout: time above bit 22, worker 0, process 1 in bit 12", async () => {
    const { generateSnowflake } = await freshSnowflake();
    vi.setSystemTime(Date.UTC(2025, 5, 1));
    const id = generateSnowflake();
    expect(typeof id).toBe("bigint");
    expect(id >> 22n).toBe(BigInt(Date.UTC(2025, 5, 1) - EPOCH));
    expect((id >> 17n) & 0x1fn).toBe(0n);
    expect((id >> 12n) & 0x1fn).toBe(1n);
  });

  test("ids of one millisecond differ by one in sequence; the 4097th repeats the first", async () => {
    const { generateSnowflake } = await freshSnowflake();
    vi.setSystemTime(EPOCH + 1000);
    const ids = Array.from({ length: 4097 }, () => generateSnowflake());
    expect(ids[1] - ids[0]).toBe(1n);
    expect(new Set(ids.slice(0, 4096)).size).toBe(4096);
    expect(sequenceOf(ids[4095])).toBe(4095);
    expect(ids[4096]).toBe(ids[0]);
  });

  test("the sequence advances across milliseconds too", async () => {
    const { generateSnowflake } = await freshSnowflake();
    vi.setSystemTime(EPOCH + 10);
    generateSnowflake();
    vi.setSystemTime(EPOCH + 11);
    expect(sequenceOf(generateSnowflake())).toBe(1);
  });
});

describe("default records", () => {
  test("values and key order as stored in new games", async () => {
    vi.resetModules();
    const d = await import("../../../web/data/defaults");
    expect(d.defaultExperience).toEqual({ view: "home", subView: "main", modal: "none", selected: {}, subSelected: null });
    expect(JSON.stringify(d.defaultGameData)).toBe(
      `{"theme":"default","mechanics":{"units":[{"name":"points","type":"score","id":${d.defaultUnit.id}}]},` +
        `"displays":[{"title":"High Scores","rows":5,"category":"table","filteredUnits":[]}]}`,
    );
    expect(d.blankGame).toEqual({ id: -1, snowflake: "BAD_ID", name: "", description: "", roster: null, data: d.defaultGameData });
    expect(d.blankPlayer).toEqual({ id: -1, snowflake: "BAD_ID", name: "", data: {} });
    expect(d.blankRoster).toEqual({
      id: -1,
      snowflake: "BAD_ID",
      name: "",
      description: "",
      allow: [],
      deny: [],
      opt_in: [],
      opt_out: [],
    });
  });

  test("the default unit id is a snowflake made once per page, as a number", async () => {
    vi.resetModules();
    const { defaultUnit } = await import("../../../web/data/defaults");
    const again = await import("../../../web/data/defaults");
    expect(again.defaultUnit.id).toBe(defaultUnit.id);
    expect(Number.isInteger(defaultUnit.id)).toBe(true);
    expect(BigInt(defaultUnit.id) >> 22n).toBeGreaterThan(0n);
  });

  test.each([
    ["a nested list", (d: any) => d.defaultGameData.mechanics.units.push({})],
    ["a nested unit", (d: any) => (d.defaultGameData.mechanics.units[0].name = "x")],
    ["a display", (d: any) => (d.blankGame.data.displays[0].rows = 9)],
    ["a roster list", (d: any) => d.blankRoster.allow.push("1")],
    ["the experience", (d: any) => (d.defaultExperience.selected.game = {})],
    ["a top-level key", (d: any) => (d.blankPlayer.name = "x")],
  ])("changing %s without copying fails loudly", async (_name, change) => {
    const d = await import("../../../web/data/defaults");
    expect(() => change(d)).toThrow(TypeError);
  });

  test("a copy can be changed", async () => {
    const { copyOf, defaultGameData } = await import("../../../web/data/defaults");
    const data = copyOf(defaultGameData);
    data.displays!.push({ title: "x" });
    expect(data.displays).toHaveLength(2);
    expect(defaultGameData.displays).toHaveLength(1);
  });
});
