import { afterEach, describe, expect, it, vi } from "vitest";
import { runCloseRule, type CloseRuleDeps } from "../../../../web/features/navigation/closeRule";

function fakes(window: { fullscreen?: boolean; isFails?: boolean; setFails?: boolean }) {
  const calls: string[] = [];
  const step = (name: string) => async () => {
    calls.push(name);
  };
  const deps: CloseRuleDeps = {
    isFullscreen: async () => {
      calls.push("isFullscreen");
      if (window.isFails) throw "window not found";
      return window.fullscreen ?? false;
    },
    setFullscreen: async (v) => {
      calls.push(`setFullscreen(${v})`);
      if (window.setFails) throw "not permitted";
      return null;
    },
    setExpModal: (m) => void calls.push(`modal=${m}`),
    setExpSubSelected: (v) => void calls.push(`subSelected=${v}`),
    fetchGames: step("fetchGames"),
    fetchPlayers: step("fetchPlayers"),
    fetchRosters: step("fetchRosters"),
  };
  return { calls, deps };
}

const tail = ["modal=none", "subSelected=null", "fetchGames", "fetchPlayers", "fetchRosters"];

describe("closing a dialog", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["in full screen", { fullscreen: true }, ["isFullscreen", "setFullscreen(false)", ...tail]],
    ["not in full screen", { fullscreen: false }, ["isFullscreen", ...tail]],
  ])("%s", async (_, window, expected) => {
    const { calls, deps } = fakes(window);
    await runCloseRule(deps);
    expect(calls).toEqual(expected);
  });

  it.each([
    ["is_fullscreen fails", { isFails: true }, ["isFullscreen", ...tail], "window not found"],
    ["set_fullscreen fails", { fullscreen: true, setFails: true }, ["isFullscreen", "setFullscreen(false)", ...tail], "not permitted"],
  ])("still closes and reloads when %s", async (_, window, expected, failure) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { calls, deps } = fakes(window);
    await runCloseRule(deps);
    expect(calls).toEqual(expected);
    expect(error).toHaveBeenCalledWith("Failed to leave full screen:", failure);
  });

  it("waits for each reload before starting the next", async () => {
    const order: string[] = [];
    let releaseGames!: () => void;
    const { deps } = fakes({});
    deps.fetchGames = () => new Promise<void>((r) => (releaseGames = () => (order.push("games done"), r())));
    deps.fetchPlayers = async () => void order.push("players");
    deps.fetchRosters = async () => void order.push("rosters");
    const done = runCloseRule(deps);
    await vi.waitFor(() => expect(releaseGames).toBeTypeOf("function"));
    expect(order).toEqual([]);
    releaseGames();
    await done;
    expect(order).toEqual(["games done", "players", "rosters"]);
  });
});
