import { beforeEach, describe, expect, it, vi } from "vitest";
import { useGameStore, type GameData, type GameDisplay } from "../../../../web/data";
import { addDisplay, deletableDisplay, deleteDisplay, displayEditsSettled } from "../../../../web/features/scoreboard/displayList";
import type { TestBridge } from "../../support/sqlBridge";
import { GAME, gameRecord, loadStores, seedGame, withTestBridge } from "./fixtures";

const testBridge = withTestBridge();
let bridge: TestBridge;
beforeEach(() => {
  bridge = testBridge();
});

const stored = (): GameData => JSON.parse((bridge.sqlite.prepare("select data from games").get() as { data: string }).data);
const titles = () => stored().displays?.map((d) => d.title);
const d = (title: string, extra: Partial<GameDisplay> = {}): GameDisplay => ({ title, rows: 5, category: "table", filteredUnits: [], ...extra });

async function withDisplays(displays: GameDisplay[], extra: Partial<GameData> = {}) {
  seedGame(bridge, { theme: "default", displays, ...extra });
  await loadStores();
  return useGameStore.getState().getGameBySnowflake(GAME)!;
}

describe("addDisplay", () => {
  it("appends a table or slide titled by its kind and place, keeping the rest of the game", async () => {
    const game = await withDisplays([d("High Scores"), d("Finals")], { colors: { primary: "#fff" } });
    await addDisplay("table", game);
    await addDisplay("slide", game);
    expect(stored()).toEqual({
      theme: "default",
      colors: { primary: "#fff" },
      displays: [d("High Scores"), d("Finals"), d("table 3"), d("slide 4", { category: "slide" })],
    });
  });

  it("a game without a list gets one; without a snowflake nothing is saved", async () => {
    const game = await withDisplays([]);
    bridge.sqlite.prepare("update games set data = '{}'").run();
    useGameStore.setState({ games: [{ ...game, data: {} }] });
    await addDisplay("slide", game);
    expect(titles()).toEqual(["slide 1"]);
    const writes = bridge.statements.length;
    await addDisplay("table", { ...gameRecord({}), snowflake: "" });
    expect(bridge.statements.length).toBe(writes);
    expect(console.error).toHaveBeenCalledWith("No game data or snowflake available");
  });

  it("edits started together run in turn on the latest stored game, so none is lost", async () => {
    const game = await withDisplays([d("A"), d("B"), d("C")]);
    const target = deletableDisplay(GAME, 1)!;
    // All three are asked for from the same copy of the game, before the first has saved.
    void addDisplay("table", game);
    void deleteDisplay(GAME, 1, target);
    void addDisplay("slide", game);
    await displayEditsSettled();
    expect(titles()).toEqual(["A", "C", "table 4", "slide 4"]);
  });

  it("a delete finds its display again after an earlier edit moved it, and never takes another in its place", async () => {
    await withDisplays([d("A"), d("B"), d("C"), d("D")]);
    const b = deletableDisplay(GAME, 1)!;
    const c = deletableDisplay(GAME, 2)!;
    void deleteDisplay(GAME, 1, b);
    void deleteDisplay(GAME, 2, c);
    // Asked for twice (two presses): the second finds nothing left to delete.
    void deleteDisplay(GAME, 2, c);
    await displayEditsSettled();
    expect(titles()).toEqual(["A", "D"]);
    expect(console.warn).toHaveBeenCalledWith("The display was changed or removed meanwhile; nothing deleted");
  });
});

describe("deleteDisplay", () => {
  it.each([
    ["the first display", 0, [d("A"), d("B")], "warn", "Cannot delete the first display"],
    ["the last display", 1, [d("A")], "warn", "Cannot delete the last display"],
    ["no list", 1, undefined, "error", "No game data or displays found"],
  ] as const)("refuses %s with its log text", async (_, index, displays, level, text) => {
    seedGame(bridge, displays ? { displays: [...displays] } : {});
    await loadStores();
    expect(deletableDisplay(GAME, index)).toBeNull();
    expect(console[level]).toHaveBeenCalledWith(text);
  });

  it("refuses the first display before anything else, and a missing game snowflake", async () => {
    vi.mocked(console.warn).mockClear();
    expect(deletableDisplay(undefined, 0)).toBeNull();
    expect(console.warn).toHaveBeenCalledWith("Cannot delete the first display");
    expect(deletableDisplay("", 2)).toBeNull();
    expect(console.error).toHaveBeenCalledWith("No game snowflake available");
  });

  it("deleting index 1 of four moves the two after it up", async () => {
    await withDisplays([d("A"), d("B"), d("C", { category: "slide" }), d("D")]);
    await deleteDisplay(GAME, 1, deletableDisplay(GAME, 1)!);
    expect(stored().displays).toEqual([d("A"), d("C", { category: "slide" }), d("D")]);
    expect(useGameStore.getState().games[0].data?.displays).toHaveLength(3);
  });
});
