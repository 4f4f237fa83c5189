import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearGamesCache, useScoreStore } from "../../../../web/data";
import { DisplayTableWrapper } from "../../../../web/features/scoreboard/DisplayTableWrapper";
import { readViewerQuery } from "../../../../web/features/scoreboard/viewerQuery";
import { installTestBridge, type TestBridge } from "../../support/sqlBridge";
import { quietConsole, type ConsoleSpies } from "../../support/console";
import { baseData, GAME, POINTS, resetStores, seedGame, seedPlayer, seedScore } from "./fixtures";

let bridge: TestBridge;
let spies: ConsoleSpies;
beforeEach(() => {
  spies = quietConsole();
  clearGamesCache();
  resetStores();
  bridge = installTestBridge({ label: "display-4242-0" });
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
  document.head.querySelectorAll("link[data-plexadrome-theme]").forEach((l) => l.remove());
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const scoreSelects = () => bridge.statements.filter((s) => s.op === "select" && /from "scores"/.test(s.query)).length;
const scoreEvent = (gameId: string, sourceWindowId = "1700000000000-0.5") => ({
  score: { id: 1, snowflake: "9", player: "1", game: gameId, unit_id: POINTS, unit_type: "score", datum: 1, created_at: null, updated_at: null },
  gameId,
  sourceWindowId,
});

describe("DisplayTableWrapper", () => {
  it("names the game while the stores load, then shows the theme and the table", async () => {
    seedGame(bridge, baseData({ theme: "cyTerminal", displays: [{ title: "Live" }] }));
    render(<DisplayTableWrapper game={GAME} displayIndex={0} />);
    expect(screen.getByText("Loading Game Data...")).toBeInTheDocument();
    expect(screen.getByText(`Game: ${GAME}`)).toBeInTheDocument();
    expect(screen.getByText("Initializing stores...")).toBeInTheDocument();
    expect(await screen.findByText("Live")).toBeInTheDocument();
    await waitFor(() => expect(document.head.querySelector("link[data-plexadrome-theme]")?.getAttribute("href")).toBe("/themes/cy-terminal.css"));
    expect(document.querySelector(".primary-mixin")!.getAttribute("data-augmented-ui")).not.toBe("");
  });

  it("says so when no game is given, and then shows that there is no table", async () => {
    render(<DisplayTableWrapper displayIndex={0} />);
    expect(screen.getByText("No game specified")).toBeInTheDocument();
    expect(await screen.findByText("Table not found")).toBeInTheDocument();
  });

  it('shows "Error Loading Data" with the store\'s message when a load failed', async () => {
    bridge.failOn("plugin:sql|select", "disk I/O error", { when: ({ query }) => /from "players"/.test(String(query)) });
    render(<DisplayTableWrapper game={GAME} displayIndex={0} />);
    expect(await screen.findByText("Error Loading Data")).toBeInTheDocument();
    expect(screen.getByText("Failed to fetch players")).toBeInTheDocument();
    expect(spies.error).toHaveBeenCalledWith("DisplayTableWrapper: Store loading failed:", "Failed to fetch players");
  });

  it.each([
    ["slide", "[data-slide-container]", "[data-table-container]"],
    ["poster", null, "[data-table-container]"],
  ])("category %s", async (category, shown, absent) => {
    seedGame(bridge, baseData({ displays: [{ title: "T" }, { category: category as "slide", markdown: "# Hi" }] }));
    const { container } = render(<DisplayTableWrapper game={GAME} displayIndex={1} />);
    await waitFor(() => expect(screen.queryByText("Loading Game Data...")).toBeNull());
    if (shown) expect(container.querySelector(shown)).not.toBeNull();
    else expect(container.children).toHaveLength(0);
    expect(container.querySelector(absent)).toBeNull();
  });

  it("reloads the scores 50 ms after each score-updated of its game from another window, and only then", async () => {
    seedGame(bridge, baseData());
    seedPlayer(bridge, "1", "Ada");
    render(<DisplayTableWrapper game={GAME} displayIndex={0} />);
    await screen.findByText("Pinball Wizards");
    await waitFor(() => expect(bridge.calls.some((c) => c.cmd === "plugin:event|listen")).toBe(true));
    vi.useFakeTimers();
    const before = scoreSelects();
    seedScore(bridge, "1", POINTS, 321);
    bridge.deliver("score-updated", scoreEvent("other-game"));
    await vi.advanceTimersByTimeAsync(100);
    expect(scoreSelects()).toBe(before);
    bridge.deliver("score-updated", scoreEvent(GAME));
    bridge.deliver("score-updated", scoreEvent(GAME));
    await vi.advanceTimersByTimeAsync(49);
    expect(scoreSelects()).toBe(before);
    await vi.advanceTimersByTimeAsync(1);
    expect(scoreSelects()).toBe(before + 2); // one reload per event
    vi.useRealTimers();
    expect(await screen.findByText("321")).toBeInTheDocument();
    expect(useScoreStore.getState().gameScores[GAME]).toHaveLength(1);
  });

  it("shows the score an event carries at once, before its reload", async () => {
    seedGame(bridge, baseData());
    seedPlayer(bridge, "1", "Ada");
    render(<DisplayTableWrapper game={GAME} displayIndex={0} />);
    await screen.findByText("Pinball Wizards");
    await waitFor(() => expect(bridge.calls.some((c) => c.cmd === "plugin:event|listen")).toBe(true));
    seedScore(bridge, "1", POINTS, 654);
    const saved = bridge.sqlite.prepare("select * from scores order by id desc limit 1").get() as ReturnType<typeof scoreEvent>["score"];
    const before = scoreSelects();
    vi.useFakeTimers();
    bridge.deliver("score-updated", { ...scoreEvent(GAME), score: saved });
    await vi.advanceTimersByTimeAsync(10);
    expect(screen.getByText("654")).toBeInTheDocument();
    expect(scoreSelects()).toBe(before);
    await vi.advanceTimersByTimeAsync(40);
    expect(scoreSelects()).toBe(before + 1);
    vi.useRealTimers();
    await waitFor(() => expect(useScoreStore.getState().gameScores[GAME]).toEqual([saved]));
  });

  it("ignores the page's own events", async () => {
    seedGame(bridge, baseData());
    window.__plexadromeWindowId = "own-window";
    try {
      render(<DisplayTableWrapper game={GAME} displayIndex={0} />);
      await screen.findByText("Pinball Wizards");
      await waitFor(() => expect(bridge.calls.some((c) => c.cmd === "plugin:event|listen")).toBe(true));
      const before = scoreSelects();
      bridge.deliver("score-updated", scoreEvent(GAME, "own-window"));
      await new Promise((r) => setTimeout(r, 80));
      expect(scoreSelects()).toBe(before);
    } finally {
      delete window.__plexadromeWindowId;
    }
  });

  it("stops listening when it goes away, also when listening was set up only after that", async () => {
    let answerListen!: (id: number) => void;
    bridge.handle("plugin:event|listen", () => new Promise<number>((r) => (answerListen = r)));
    seedGame(bridge, baseData());
    const view = render(<DisplayTableWrapper game={GAME} displayIndex={0} />);
    await waitFor(() => expect(answerListen).toBeDefined());
    view.unmount();
    await act(async () => answerListen(1));
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "plugin:event|unlisten")).toHaveLength(1));
    // A later event changes nothing.
    const before = scoreSelects();
    bridge.deliver("score-updated", scoreEvent(GAME));
    await new Promise((r) => setTimeout(r, 80));
    expect(scoreSelects()).toBe(before);
  });

  it("goes on without events when listening fails", async () => {
    bridge.failOn("plugin:event|listen", "not allowed");
    seedGame(bridge, baseData({ displays: [{ title: "Still here" }] }));
    render(<DisplayTableWrapper game={GAME} displayIndex={0} />);
    expect(await screen.findByText("Still here")).toBeInTheDocument();
    await waitFor(() => expect(spies.warn).toHaveBeenCalledWith("DisplayTableWrapper: Failed to set up event listener:", "not allowed"));
  });
});

describe("a player the window does not know", () => {
  const playerReads = () => bridge.statements.filter((s) => s.op === "select" && /from "players"/.test(s.query)).length;
  const latestScore = () => bridge.sqlite.prepare("select * from scores order by id desc limit 1").get() as ReturnType<typeof scoreEvent>["score"];
  /** Every text the name cells have shown since the call. */
  function namesShown() {
    const seen = new Set<string>();
    const note = () =>
      document.querySelectorAll("[data-row=player]").forEach((r) => seen.add([...r.children].find((c) => !c.hasAttribute("aria-label"))?.textContent ?? ""));
    const observer = new MutationObserver(note);
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    return () => {
      observer.disconnect();
      note();
      return [...seen].sort();
    };
  }

  async function openBoard() {
    seedGame(bridge, baseData());
    seedPlayer(bridge, "1", "Ada");
    seedScore(bridge, "1", POINTS, 10);
    render(<DisplayTableWrapper game={GAME} displayIndex={0} />);
    await screen.findByText("Ada");
    await waitFor(() => expect(bridge.calls.some((c) => c.cmd === "plugin:event|listen")).toBe(true));
    return playerReads();
  }

  it("a walk-up player's score arrives with the name, after one read of the players", async () => {
    const before = await openBoard();
    const seen = namesShown();
    seedPlayer(bridge, "2", "Ünal Walk-Up");
    seedScore(bridge, "2", POINTS, 99);
    bridge.deliver("score-updated", { ...scoreEvent(GAME), score: latestScore() });
    expect(await screen.findByText("Ünal Walk-Up")).toBeInTheDocument();
    expect(screen.getByText("99")).toBeInTheDocument();
    expect(seen()).toEqual(["Ada", "Ünal Walk-Up"]);
    expect(playerReads()).toBe(before + 1);
  });

  it("scores of unknown players arriving together make one read at a time; an id that stays unknown is not read for again", async () => {
    const before = await openBoard();
    let inFlight = 0;
    let most = 0;
    // Each read of the players takes a while, so that overlapping reads would show.
    bridge.handle("plugin:sql|select", async (args, builtIn) => {
      if (!/from "players"/.test(String(args.query))) return builtIn(args);
      most = Math.max(most, ++inFlight);
      await new Promise((r) => setTimeout(r, 20));
      inFlight--;
      return builtIn(args);
    });
    seedPlayer(bridge, "2", "Bo");
    seedScore(bridge, "2", POINTS, 50);
    const bo = latestScore();
    seedScore(bridge, "gone", POINTS, 40);
    const gone = latestScore();
    bridge.deliver("score-updated", { ...scoreEvent(GAME), score: bo });
    bridge.deliver("score-updated", { ...scoreEvent(GAME), score: gone });
    expect(await screen.findByText("Bo")).toBeInTheDocument();
    expect(await screen.findByText("[Deleted Player]")).toBeInTheDocument();
    expect(most).toBe(1);
    const reads = playerReads();
    expect(reads - before).toBeLessThanOrEqual(2);
    bridge.deliver("score-updated", { ...scoreEvent(GAME), score: gone });
    await act(() => useScoreStore.getState().fetchScoresByGame(GAME));
    expect(playerReads()).toBe(reads);
  });

  it("a row found by the table's own reload (no event) has the players read too", async () => {
    const before = await openBoard();
    seedPlayer(bridge, "3", "Zoë");
    seedScore(bridge, "3", POINTS, 77);
    await act(() => useScoreStore.getState().fetchScoresByGame(GAME));
    expect(await screen.findByText("Zoë")).toBeInTheDocument();
    expect(playerReads()).toBe(before + 1);
  });

  it("a read that fails keeps the names the board shows", async () => {
    await openBoard();
    bridge.failOn("plugin:sql|select", "database is locked", { when: ({ query }) => /from "players"/.test(String(query)) });
    seedScore(bridge, "4", POINTS, 5);
    bridge.deliver("score-updated", { ...scoreEvent(GAME), score: latestScore() });
    await waitFor(() => expect(spies.error).toHaveBeenCalledWith("Failed to fetch players:", "database is locked"));
    expect(await screen.findByText("[Deleted Player]")).toBeInTheDocument();
    expect(screen.getByText("Ada")).toBeInTheDocument();
  });
});

describe("readViewerQuery", () => {
  it.each([
    ["?mode=display&game=42&displayIndex=1", { display: true, game: "42", displayIndex: 1 }],
    ["", { display: false, game: undefined, displayIndex: 0 }],
    ["?mode=other&game=42", { display: false, game: "42", displayIndex: 0 }],
    ["?mode=display&displayIndex=abc", { display: true, game: undefined, displayIndex: 0 }],
    ["?mode=display&game=&displayIndex=", { display: true, game: undefined, displayIndex: 0 }],
    ["?mode=display&displayIndex=%20%2B3rd", { display: true, game: undefined, displayIndex: 3 }],
    ["?mode=display&displayIndex=-2", { display: true, game: undefined, displayIndex: -2 }],
  ])("%j", (search, expected) => {
    expect(readViewerQuery(search)).toEqual(expected);
  });
});
