import { afterEach, beforeEach, describe, expect, test } from "vitest";
import {
  clearGamesCache,
  defaultExperience,
  LIST_LIMIT,
  useExperienceStore,
  useGameStore,
  usePlayerStore,
  useRosterStore,
  useScoreStore,
  type Game,
} from "../../../web/data";
import { quietConsole, type ConsoleSpies } from "../support/console";
import { installTestBridge, type TestBridge } from "../support/sqlBridge";

let bridge: TestBridge;
let out: ConsoleSpies;
type AnyStore = { getState(): any; setState(state: any, replace?: boolean): void; getInitialState(): any };
const stores: AnyStore[] = [useExperienceStore, useGameStore, useRosterStore, usePlayerStore, useScoreStore];

beforeEach(() => {
  out = quietConsole();
  bridge = installTestBridge();
  clearGamesCache();
  for (const store of stores) store.setState(store.getInitialState(), true);
  bridge.sqlite.exec(`
    insert into games (snowflake, name, data) values ('g1', 'Bravo', '{}'), ('g2', 'Alpha', '{}');
    insert into players (snowflake, name, data) values ('p1', 'Ada', '{}'), ('p2', 'Bo', '{}');
    insert into rosters (snowflake, name, allow) values ('r1', 'Team', '[]'), ('r2', 'Other', '[]');
    insert into scores (snowflake, player, game, unit_id, unit_type, datum) values ('s1', 'p1', 'g1', 1, 'score', 9);
  `);
});
afterEach(() => bridge.uninstall());

describe("ExperienceStore", () => {
  const exp = () => useExperienceStore.getState().experience;

  test("starts from the default and never touches loading or error", () => {
    expect(useExperienceStore.getState()).toMatchObject({ experience: defaultExperience, loading: false, error: null });
  });

  test("setExpView also returns to the main tab", () => {
    useExperienceStore.setState({ experience: { ...exp(), view: "game", subView: "styles" } });
    useExperienceStore.getState().setExpView("players");
    expect(exp()).toMatchObject({ view: "players", subView: "main" });
  });

  test("setExpSelected clears subSelected", () => {
    const game = { id: 1 } as Game;
    useExperienceStore.getState().setExpSubSelected(2);
    useExperienceStore.getState().setExpSelected({ game });
    expect(exp()).toMatchObject({ selected: { game }, subSelected: null });
  });

  test.each([
    ["setExpSubView", (s: any) => s.setExpSubView("media"), { subView: "media" }],
    ["setExpModal", (s: any) => s.setExpModal("displayTable"), { modal: "displayTable" }],
    ["setExpSubSelected", (s: any) => s.setExpSubSelected(3), { subSelected: 3 }],
  ])("%s changes only its own key, in a new object", (_name, act, change) => {
    const before = { ...exp(), view: "game" as const, subView: "layout" as const, subSelected: 1, selected: { game: {} as Game } };
    useExperienceStore.setState({ experience: before });
    act(useExperienceStore.getState());
    expect(exp()).toEqual({ ...before, ...change });
    expect(exp()).not.toBe(before);
  });
});

describe("record stores: success", () => {
  test("fetchGames lists by name and times the call", async () => {
    await useGameStore.getState().fetchGames();
    expect(useGameStore.getState()).toMatchObject({ loading: false, error: null });
    expect(useGameStore.getState().games.map((g) => g.name)).toEqual(["Alpha", "Bravo"]);
    expect(console.time).toHaveBeenCalledWith("fetchGames");
    expect(console.timeEnd).toHaveBeenCalledWith("fetchGames");
    expect(bridge.statements[0].values).toEqual([LIST_LIMIT]);
  });

  test("fetchGame keeps only that game, so getGameBySnowflake finds no other", async () => {
    const games = useGameStore.getState();
    await games.fetchGames();
    expect(useGameStore.getState().getGameBySnowflake("g2")?.name).toBe("Alpha");
    await games.fetchGame(1);
    expect(useGameStore.getState().games.map((g) => g.snowflake)).toEqual(["g1"]);
    expect(useGameStore.getState().getGameBySnowflake("g2")).toBeNull();
    await games.fetchGame(99);
    expect(useGameStore.getState().games).toEqual([]);
  });

  test("createGame appends and answers the new game; deleteGame leaves the list alone", async () => {
    await useGameStore.getState().fetchGames();
    const game = await useGameStore.getState().createGame({ name: "Charlie" });
    expect(useGameStore.getState().games.map((g) => g.name)).toEqual(["Alpha", "Bravo", "Charlie"]);
    await useGameStore.getState().deleteGame(game);
    expect(useGameStore.getState().games.at(-1)).toBe(game);
    expect(bridge.sqlite.prepare("select count(*) as n from games").get()).toEqual({ n: 2 });
  });

  test("editGame replaces the game with the same id", async () => {
    await useGameStore.getState().fetchGames();
    const [alpha, bravo] = useGameStore.getState().games;
    await useGameStore.getState().editGame({ ...bravo, name: "Bravissimo" });
    const [first, second] = useGameStore.getState().games;
    expect(first).toBe(alpha);
    expect(second).toMatchObject({ id: bravo.id, name: "Bravissimo" });
  });

  test("editRoster replaces the roster with the same snowflake and answers it", async () => {
    await useRosterStore.getState().fetchRosters();
    const team = useRosterStore.getState().rosters.find((r) => r.snowflake === "r1")!;
    const saved = await useRosterStore.getState().editRoster({ ...team, allow: ["p1"] });
    expect(saved.allow).toEqual(["p1"]);
    expect(useRosterStore.getState().rosters.find((r) => r.snowflake === "r1")).toBe(saved);
  });

  test("createRoster and createPlayer append; editPlayer changes nothing in the list", async () => {
    await useRosterStore.getState().createRoster({ name: "New", allow: [] });
    expect(useRosterStore.getState().rosters.map((r) => r.name)).toEqual(["New"]);
    await usePlayerStore.getState().fetchPlayers();
    const before = usePlayerStore.getState().players;
    const created = await usePlayerStore.getState().createPlayer({ name: "Cy" });
    expect(usePlayerStore.getState().players).toEqual([...before, created]);
    const list = usePlayerStore.getState().players;
    await usePlayerStore.getState().editPlayer({ ...created, name: "Cyd" });
    expect(usePlayerStore.getState().players).toBe(list);
    expect(bridge.sqlite.prepare("select name from players where id = ?").get(created.id)).toEqual({ name: "Cyd" });
  });

  test("fetchRoster, fetchPlayer and fetchScore keep only the answered record", async () => {
    await useRosterStore.getState().fetchRosters();
    await useRosterStore.getState().fetchRoster(2);
    expect(useRosterStore.getState().rosters.map((r) => r.snowflake)).toEqual(["r2"]);
    await usePlayerStore.getState().fetchPlayer(2);
    expect(usePlayerStore.getState().players.map((p) => p.snowflake)).toEqual(["p2"]);
    await useScoreStore.getState().fetchScore(1);
    expect(useScoreStore.getState().scores.map((s) => s.snowflake)).toEqual(["s1"]);
  });

  test("fetchUniqueScoresByGame sets the game's entry and lastUpdated", async () => {
    const start = Date.now();
    await useScoreStore.getState().fetchUniqueScoresByGame("g1");
    const state = useScoreStore.getState();
    expect(state.gameScores.g1.map((s) => s.snowflake)).toEqual(["s1"]);
    expect(state.lastUpdated).toBeGreaterThanOrEqual(start);
    expect(bridge.statements.at(-1)!.values).toEqual(["g1", LIST_LIMIT]);
  });

  test("loading is set while an action runs and cleared at the end", async () => {
    const pending = usePlayerStore.getState().fetchPlayers();
    expect(usePlayerStore.getState().loading).toBe(true);
    await pending;
    expect(usePlayerStore.getState().loading).toBe(false);
  });
});

describe("record stores: failure", () => {
  type Run = () => Promise<unknown>;
  type Case = [string, Run, string, string, boolean, (() => unknown) | null];
  const g = () => useGameStore.getState();
  const r = () => useRosterStore.getState();
  const p = () => usePlayerStore.getState();
  const s = () => useScoreStore.getState();
  // action, call, log text, fallback, passed on, the list a failed fetch-all empties
  const cases: Case[] = [
    ["fetchGames", () => g().fetchGames(), "Failed to fetch games:", "Failed to fetch games", false, () => g().games],
    ["fetchGame", () => g().fetchGame(1), "Failed to fetch game:", "Failed to fetch game", false, null],
    ["deleteGame", () => g().deleteGame({ id: 1 }), "Failed to delete game:", "Failed to delete game", false, null],
    ["fetchRosters", () => r().fetchRosters(), "Failed to fetch rosters:", "Failed to fetch rosters", false, () => r().rosters],
    ["fetchRoster", () => r().fetchRoster(1), "Failed to fetch roster:", "Failed to fetch roster", false, null],
    ["deleteRoster", () => r().deleteRoster({ id: 1 }), "Failed to delete roster:", "Failed to delete roster", false, null],
    ["fetchPlayers", () => p().fetchPlayers(), "Failed to fetch players:", "Failed to fetch players", false, () => p().players],
    ["fetchPlayer", () => p().fetchPlayer(1), "Failed to fetch player:", "Failed to fetch player", false, null],
    ["deletePlayer", () => p().deletePlayer({ id: 1 }), "Failed to delete player:", "Failed to delete player", false, null],
    ["editPlayer", () => p().editPlayer({ id: 1, name: "x" }), "Failed to edit player:", "Failed to edit player", false, null],
    ["fetchScores", () => s().fetchScores(), "Failed to fetch Scores:", "Failed to fetch Scores", false, () => s().scores],
    ["fetchScore", () => s().fetchScore(1), "Failed to fetch Score:", "Failed to fetch Score", false, null],
    [
      "fetchUniqueScoresByGame",
      () => s().fetchUniqueScoresByGame("g1"),
      "Failed to fetch Unique Scores by Game:",
      "Failed to fetch Unique Scores by Game",
      false,
      null,
    ],
    ["fetchScoresByGame", () => s().fetchScoresByGame("g1"), "Failed to fetch All Scores by Game:", "Failed to fetch All Scores by Game", false, null],
    ["deleteScoresByUnitId", () => s().deleteScoresByUnitId(1, "g1"), "Failed to delete scores by unit_id:", "Failed to delete scores", true, null],
  ];

  test.each(cases)("%s: a plugin text shows as the fallback", async (_name, run, logText, fallback, passedOn, list) => {
    const store = stores.find((st) => st.getState()[_name])!;
    store.setState({ error: "old" });
    if (list) {
      // A list from before the failure, to see it emptied.
      store.setState({ [Object.keys(store.getState()).find((k) => Array.isArray(store.getState()[k]))!]: [{}] });
    }
    bridge.failOn("plugin:sql|select", "database is locked", { times: Infinity });
    bridge.failOn("plugin:sql|execute", "database is locked", { times: Infinity });
    const outcome = await run().then(
      () => "finished",
      (e) => e,
    );
    expect(outcome).toBe(passedOn ? "database is locked" : "finished");
    expect(store.getState()).toMatchObject({ error: fallback, loading: false });
    expect(out.error).toHaveBeenCalledWith(logText, "database is locked");
    if (list) expect(list()).toEqual([]);
  });

  test.each([
    [
      "createGame",
      () => useGameStore.getState().createGame({ name: "x" }),
      useGameStore,
      "Failed to create game:",
      "Failed to create game - database is locked",
    ],
    ["createRoster", () => useRosterStore.getState().createRoster({ name: "x" }), useRosterStore, "Failed to create roster:", "Failed to process roster"],
    ["editRoster", () => useRosterStore.getState().editRoster({ id: 1, name: "x" }), useRosterStore, "Failed to edit roster:", "Failed to process roster"],
    ["createPlayer", () => usePlayerStore.getState().createPlayer({ name: "x" }), usePlayerStore, "Failed to create player:", "Failed to process player"],
    ["editGame", () => useGameStore.getState().editGame({ id: 1, name: "x" }), useGameStore, "Failed to edit game:", "Failed to process game"],
  ] as const)("%s: an error of the data access object shows its own message", async (name, run, store, logText, message) => {
    bridge.failOn("plugin:sql|execute", "database is locked");
    const outcome = await run().then(
      () => "finished",
      (e) => e,
    );
    if (name === "editGame") expect(outcome).toBe("finished");
    else expect((outcome as Error).message).toBe(message);
    expect(store.getState()).toMatchObject({ error: message, loading: false });
    expect(out.error).toHaveBeenCalledWith(logText, expect.objectContaining({ message }));
  });

  test("a failure leaves the lists of other actions as they were; the next action clears error", async () => {
    await useGameStore.getState().fetchGames();
    const games = useGameStore.getState().games;
    bridge.failOn("plugin:sql|select", "gone");
    await useGameStore.getState().fetchGame(1);
    expect(useGameStore.getState().games).toBe(games);
    expect(useGameStore.getState().error).toBe("Failed to fetch game");
    await useGameStore.getState().fetchGame(1);
    expect(useGameStore.getState().error).toBeNull();
  });
});

describe("record stores: a create beside a full read", () => {
  type Row = { id: number };
  const cases: [string, () => Row[], () => Promise<unknown>, () => Promise<Row>][] = [
    [
      "createGame",
      () => useGameStore.getState().games,
      () => useGameStore.getState().fetchGames(),
      () => useGameStore.getState().createGame({ name: "Charlie" }),
    ],
    [
      "createPlayer",
      () => usePlayerStore.getState().players,
      () => usePlayerStore.getState().fetchPlayers(),
      () => usePlayerStore.getState().createPlayer({ name: "Cy" }),
    ],
    [
      "createRoster",
      () => useRosterStore.getState().rosters,
      () => useRosterStore.getState().fetchRosters(),
      () => useRosterStore.getState().createRoster({ name: "New", allow: [] }),
    ],
    [
      "createScore",
      () => useScoreStore.getState().scores,
      () => useScoreStore.getState().fetchScores(),
      () => useScoreStore.getState().createScore({ game: "g1", player: "p2", unit_id: 1, unit_type: "score", datum: 5 }),
    ],
  ];

  test.each(cases)("%s: a read that saw the new row and landed first leaves it listed once", async (_name, list, fetch, create) => {
    // The full read waits for the insert and lands before the create goes on to append.
    let inserted!: () => void;
    const insertDone = new Promise<void>((resolve) => (inserted = resolve));
    let reading: Promise<unknown> = Promise.resolve();
    bridge.handle("plugin:sql|select", async (args, builtIn) => {
      if (/\blimit\b/i.test(String(args.query))) await insertDone;
      return builtIn(args);
    });
    bridge.handle("plugin:sql|execute", async (args, builtIn) => {
      const answer = builtIn(args);
      inserted();
      await reading;
      return answer;
    });
    reading = fetch();
    const created = await create();
    const shown = list();
    expect(shown.filter((row) => row.id === created.id)).toEqual([created]);
    expect(shown.find((row) => row.id === created.id)).toBe(created);
    // Nothing else moved: the list is what a quiet full read gives.
    await fetch();
    expect(shown.map((row) => row.id)).toEqual(list().map((row) => row.id));
  });
});
