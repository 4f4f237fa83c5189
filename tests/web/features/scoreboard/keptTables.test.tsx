// Tables of one page on the kept ranking: a new score is drawn from the game's list as it changed
// in place, and the tables that rank the game alike share one ranking, worked out once.
import { render, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { useGameStore, useScoreStore } from "../../../../web/data";
import { DisplayTable } from "../../../../web/features/scoreboard/DisplayTable";
import { rankingPlan, sharedRanking } from "../../../../web/features/scoreboard/keptRanking";
import type { TestBridge } from "../../support/sqlBridge";
import { baseData, GAME, loadStores, POINTS, seedGame, seedPlayer, seedScore, withTestBridge } from "./fixtures";

const testBridge = withTestBridge();
let bridge: TestBridge;
beforeEach(() => {
  bridge = testBridge();
});

/** Each table's player names, top first. */
const tables = () =>
  [...document.querySelectorAll("[data-table-container]")].map((t) => [...t.querySelectorAll("[data-row=player]")].map((r) => r.children[0]?.textContent));

describe("tables on the kept ranking", () => {
  it("draw a score appended to the game's list in place, and share the ranking of displays that rank alike", async () => {
    // Two displays that rank alike (titles and row counts aside), one that does not.
    const displays = [
      { title: "A", rows: 3, category: "table" as const },
      { title: "B", rows: 2, offset: 0, category: "table" as const, filteredUnits: [] },
      { title: "C", rows: 3, category: "table" as const, direction: "ascending" as const },
    ];
    seedGame(bridge, baseData({ displays }));
    for (const [id, name] of [
      ["1", "Ada"],
      ["2", "Bo"],
      ["3", "Cy"],
    ])
      seedPlayer(bridge, id, name);
    seedScore(bridge, "1", POINTS, 50);
    seedScore(bridge, "2", POINTS, 80);
    await loadStores();
    render(
      <>
        {displays.map((_, i) => (
          <DisplayTable key={i} game={GAME} displayIndex={i} />
        ))}
      </>,
    );
    await waitFor(() =>
      expect(tables()).toEqual([
        ["Bo", "Ada"],
        ["Bo", "Ada"],
        ["Ada", "Bo"],
      ]),
    );
    const list = useScoreStore.getState().gameScores[GAME];

    await useScoreStore.getState().createScore({ game: GAME, player: "3", unit_id: POINTS, unit_type: "score", datum: 90 });
    await waitFor(() =>
      expect(tables()).toEqual([
        ["Cy", "Bo", "Ada"],
        ["Cy", "Bo"],
        ["Ada", "Bo", "Cy"],
      ]),
    );
    expect(useScoreStore.getState().gameScores[GAME]).toBe(list);

    const units = useGameStore.getState().games[0].data!.mechanics!.units!;
    const shared = sharedRanking(GAME, rankingPlan(units, displays[0])!);
    expect(sharedRanking(GAME, rankingPlan(units, displays[1])!)).toBe(shared);
    // Worked out once from the first list; the new score was only added.
    expect(shared.rebuilds).toBe(1);
  });
});
