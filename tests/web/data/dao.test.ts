import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { clearGamesCache, GameDao, GAMES_CACHE_TTL_MS, PlayerDao, RosterDao, ScoreDao } from "../../../web/data";
import * as gameDaoModule from "../../../web/data/dao/gameDao";
import { quietConsole, type ConsoleSpies } from "../support/console";
import { installTestBridge, type TestBridge } from "../support/sqlBridge";

let bridge: TestBridge;
let out: ConsoleSpies;

beforeEach(() => {
  out = quietConsole();
  bridge = installTestBridge();
  clearGamesCache();
});
afterEach(() => {
  vi.useRealTimers();
  bridge.uninstall();
});

const row = (sql: string) => bridge.sqlite.prepare(sql).get() as Record<string, unknown>;

describe("defaults and read-back", () => {
  test("addGame fills name, description, roster and data, and answers the stored row", async () => {
    const game = await GameDao.addGame({ name: "", roster: "" });
    expect(game).toEqual({
      id: 1,
      snowflake: expect.stringMatching(/^\d+$/),
      name: "Untitled Game",
      description: "",
      data: { displays: [{ title: "High Scores", rows: 5, category: "table", filteredUnits: [] }] },
      roster: null,
      created_at: expect.stringMatching(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/),
      updated_at: expect.stringMatching(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/),
    });
  });

  test("addGame stores an undefined member of the data as JSON null", async () => {
    await GameDao.addGame({ name: "G", data: { theme: undefined, displays: [undefined as never] } });
    expect(row("select data from games").data).toBe(`{"theme":null,"displays":[null]}`);
  });

  test("addPlayer stores an empty bio whatever data it is given", async () => {
    const player = await PlayerDao.addPlayer({ name: "Ada", data: { bio: "x", avatarImage: "a.png" } });
    expect(player.data).toEqual({ bio: "" });
  });

  test.each([
    ["unit_id 0", { game: "g", unit_id: 0, datum: 5 }, { game: "g", unit_id: -1, datum: 5 }],
    ["datum not a number", { unit_id: 3, datum: "abc" }, { unit_id: 3, datum: 0 }],
    ["datum as text", { unit_id: 3, datum: "42" }, { unit_id: 3, datum: 42 }],
    ["empty texts", { game: "", player: "", unit_type: "" }, { game: "BAD_GAME", player: "BAD_PLAYER", unit_type: "score" }],
    ["nothing given", {}, { game: "BAD_GAME", player: "BAD_PLAYER", unit_id: -1, unit_type: "score", datum: 0 }],
  ])("addScore with %s", async (_name, input, expected) => {
    const score = await ScoreDao.addScore({ ...input, name: "dropped" });
    expect(score).toMatchObject(expected);
    expect(score).not.toHaveProperty("name");
  });

  test("addRoster with an absent list reads it back as null", async () => {
    const roster = await RosterDao.addRoster({ name: "R", allow: ["1", "2"] });
    expect(roster).toMatchObject({ description: null, allow: ["1", "2"], deny: null, opt_in: null, opt_out: null });
  });

  test("the lists by name put lower-case initials after every upper-case one", async () => {
    for (const name of ["banana", "Zebra", "apple", "Mango"]) await PlayerDao.addPlayer({ name });
    expect((await PlayerDao.getPlayers(1000)).map((p) => p.name)).toEqual(["Mango", "Zebra", "apple", "banana"]);
  });

  test("getUniqueScoresByGame answers each player's newest row, whatever its unit", async () => {
    bridge.sqlite.exec(`insert into scores (snowflake, player, game, unit_id, unit_type, datum) values
      ('1', 'b', 'g', 1, 'score', 50), ('2', 'B2', 'g', 1, 'score', 10), ('3', 'b', 'g', 2, 'flag', 1),
      ('4', 'a', 'g', 1, 'score', 70), ('5', 'a', 'other', 1, 'score', 99)`);
    const unique = await ScoreDao.getUniqueScoresByGame("g", 1000);
    expect(unique.map((s) => [s.player, s.snowflake])).toEqual([
      ["a", "4"],
      ["b", "3"],
      ["B2", "2"],
    ]);
  });

  test("getAllScoresByGame with a limit answers the oldest rows only", async () => {
    bridge.sqlite.exec(`insert into scores (snowflake, player, game, unit_id, unit_type, datum, created_at) values
      ('new', 'p', 'g', 1, 'score', 1, '2025-01-02 00:00:00'), ('old', 'p', 'g', 1, 'score', 2, '2025-01-01 00:00:00')`);
    expect((await ScoreDao.getAllScoresByGame("g", 1)).map((s) => s.snowflake)).toEqual(["old"]);
    expect((await ScoreDao.getAllScoresByGame("g")).map((s) => s.snowflake)).toEqual(["old", "new"]);
  });

  test("deleteScoresByUnitId answers the deleted rows and logs their count", async () => {
    bridge.sqlite.exec(`insert into scores (snowflake, player, game, unit_id, unit_type, datum) values
      ('1', 'p', 'g', 4, 'score', 1), ('2', 'p', 'g', 4, 'score', 2), ('3', 'p', 'g', 4, 'score', 3),
      ('4', 'p', 'g', 5, 'score', 4), ('5', 'p', 'h', 4, 'score', 5)`);
    expect((await ScoreDao.deleteScoresByUnitId(4, "g")).map((s) => s.snowflake)).toEqual(["1", "2", "3"]);
    expect(await ScoreDao.deleteScoresByUnitId(9, "g")).toEqual([]);
    expect(out.logTexts().filter((l) => l.startsWith("Deleted"))).toEqual(["Deleted 3 scores for unit_id 4", "Deleted 0 scores for unit_id 9"]);
  });

  test("deletes and updatePlayer answer the affected rows with JSON columns parsed", async () => {
    const player = await PlayerDao.addPlayer({ name: "Ada" });
    const updated = await PlayerDao.updatePlayer({ ...player, data: { bio: "hi", alternateIds: { tag: "0xAB" } } });
    expect(updated).toEqual([{ ...player, data: { bio: "hi", alternateIds: { tag: "0xAB" } } }]);
    expect(await PlayerDao.deletePlayer(player)).toEqual(updated);
    expect(await PlayerDao.deletePlayer(player)).toEqual([]);
  });
});

describe("failure texts", () => {
  type Failing = [string, () => Promise<unknown>, (b: TestBridge) => void, string | RegExp, string | null];
  const cases: Failing[] = [
    ["addGame insert", () => GameDao.addGame({ name: "G" }), (b) => b.failOn("plugin:sql|execute", "disk full"), "Failed to create game - disk full", null],
    [
      "addGame read-back",
      () => GameDao.addGame({ name: "G" }),
      (b) => b.handle("plugin:sql|select", () => []),
      "Failed to create game - Failed to fetch inserted game",
      null,
    ],
    ["updateGame missing row", () => GameDao.updateGame({ id: 99, name: "x" }), () => {}, "Failed to process game", "Error in updateGame:"],
    ["getGames", () => GameDao.getGames(10), (b) => b.failOn("plugin:sql|select", "gone"), "gone", "Error in getGames:"],
    ["addRoster without name", () => RosterDao.addRoster({}), () => {}, "Failed to process roster", "Error in addRoster:"],
    ["updateRoster without snowflake", () => RosterDao.updateRoster({ id: 1, name: "R" }), () => {}, "Failed to process roster", "Error in updateRoster:"],
    ["updateRoster with no values", () => RosterDao.updateRoster({ id: 1 }), () => {}, "Failed to process roster", "Error in updateRoster:"],
    ["getRosters", () => RosterDao.getRosters(10), (b) => b.failOn("plugin:sql|select", "gone"), "gone", "Error in getRosters:"],
    ["addPlayer without name", () => PlayerDao.addPlayer({}), () => {}, "Failed to process player", "Error in addPlayer:"],
    ["getPlayers", () => PlayerDao.getPlayers(10), (b) => b.failOn("plugin:sql|select", "gone"), "gone", "Error in getPlayers:"],
    ["updatePlayer with no values", () => PlayerDao.updatePlayer({}), () => {}, "No values to set", null],
    ["addScore plugin text", () => ScoreDao.addScore({}), (b) => b.failOn("plugin:sql|execute", "busy"), "Failed to process Score", "Error in addScore:"],
    [
      "addScore read-back",
      () => ScoreDao.addScore({}),
      (b) => b.handle("plugin:sql|select", () => []),
      "Failed to create Score - no result returned",
      "Error in addScore:",
    ],
    ["updateScore missing row", () => ScoreDao.updateScore({ id: 5 }), () => {}, "Failed to process Score", "Error in updateScore:"],
    ["getScores", () => ScoreDao.getScores(10), (b) => b.failOn("plugin:sql|select", "gone"), "gone", "Error in getscores:"],
    [
      "getUniqueScoresByGame",
      () => ScoreDao.getUniqueScoresByGame("g", 10),
      (b) => b.failOn("plugin:sql|select", "gone"),
      "gone",
      "Error in getUniqueScoresByGame:",
    ],
    ["getAllScoresByGame", () => ScoreDao.getAllScoresByGame("g"), (b) => b.failOn("plugin:sql|select", "gone"), "gone", "Error in getAllScoresByGame:"],
    [
      "deleteScoresByUnitId",
      () => ScoreDao.deleteScoresByUnitId(1, "g"),
      (b) => b.failOn("plugin:sql|select", "gone"),
      "gone",
      "Error in deleteScoresByUnitId:",
    ],
    ["getGame passes the plugin text on", () => GameDao.getGame(1), (b) => b.failOn("plugin:sql|select", "gone"), "gone", null],
  ];

  test.each(cases)("%s", async (_name, run, arrange, expected, logLine) => {
    arrange(bridge);
    const failure = await run().then(
      () => "resolved",
      (e: unknown) => e,
    );
    if (expected === "gone") expect(failure).toBe("gone");
    else {
      expect(failure).toBeInstanceOf(Error);
      expect((failure as Error).message).toEqual(expected);
    }
    const lines = out.errorTexts().filter((t) => t !== "SQL Error:");
    expect(lines).toEqual(logLine ? [logLine] : []);
  });

  test("a refused insert leaves no row; a failed read-back leaves the row stored", async () => {
    await expect(PlayerDao.addPlayer({})).rejects.toThrow("Failed to process player");
    expect(row("select count(*) as n from players").n).toBe(0);
    bridge.handle("plugin:sql|select", () => []);
    await expect(PlayerDao.addPlayer({ name: "Ada" })).rejects.toThrow("Failed to process player");
    expect(row("select count(*) as n from players").n).toBe(1);
  });

  test("a JSON column that is not JSON fails the read", async () => {
    bridge.sqlite.exec(`insert into games (snowflake, name, data) values ('1', 'G', 'not json')`);
    await expect(GameDao.getGame(1)).rejects.toThrow(SyntaxError);
  });
});

describe("games list cache", () => {
  const listReads = () => bridge.statements.filter((s) => s.query.includes(`order by "games"."name"`)).length;

  test("two reads within the TTL send one statement and answer new lists of the same records", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    await GameDao.addGame({ name: "A" });
    const first = await GameDao.getGames(1000);
    vi.advanceTimersByTime(GAMES_CACHE_TTL_MS - 1);
    const second = await GameDao.getGames(1000);
    expect(listReads()).toBe(1);
    expect(out.logTexts().filter((l) => l.includes(`order by "games"."name"`))).toHaveLength(1);
    expect(second).not.toBe(first);
    expect(second).toEqual(first);
    expect(second[0]).toBe(first[0]);
    vi.advanceTimersByTime(1);
    await GameDao.getGames(1000);
    expect(listReads()).toBe(2);
  });

  test("a cached list answers at most the limit; an empty list is cached too", async () => {
    await GameDao.getGames(1000);
    expect(await GameDao.getGames(1000)).toEqual([]);
    expect(listReads()).toBe(1);
    clearGamesCache();
    for (const name of ["A", "B", "C"]) bridge.sqlite.exec(`insert into games (snowflake, name) values ('1', '${name}')`);
    await GameDao.getGames(1000);
    expect((await GameDao.getGames(2)).map((g) => g.name)).toEqual(["A", "B"]);
  });

  test.each([
    ["addGame", async () => void (await GameDao.addGame({ name: "B" }))],
    ["updateGame", async () => void (await GameDao.updateGame({ id: 1, name: "C" }))],
    ["deleteGame", async () => void (await GameDao.deleteGame({ id: 1 }))],
    ["deleteGame of a missing id", async () => void (await GameDao.deleteGame({ id: 42 }))],
    ["clearGamesCache", async () => clearGamesCache()],
  ])("%s clears the cache", async (_name, write) => {
    await GameDao.addGame({ name: "A" });
    await GameDao.getGames(1000);
    expect(gameDaoModule.gamesListCache).not.toBeNull();
    await write();
    expect(gameDaoModule.gamesListCache).toBeNull();
    await GameDao.getGames(1000);
    expect(listReads()).toBe(2);
  });

  test("a failed write leaves the cache", async () => {
    await GameDao.getGames(1000);
    bridge.failOn("plugin:sql|execute", "locked");
    await expect(GameDao.addGame({ name: "A" })).rejects.toThrow();
    bridge.failOn("plugin:sql|select", "locked");
    await expect(GameDao.deleteGame({ id: 1 })).rejects.toBe("locked");
    await GameDao.getGames(1000);
    expect(listReads()).toBe(1);
  });

  test("a list read that started before a write does not refill the cache after it", async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    // Hold the first list read until the game has been written.
    let held = false;
    bridge.handle("plugin:sql|select", async (args, builtIn) => {
      const rows = builtIn(args);
      if (!held && String(args.query).includes(`order by "games"."name"`)) {
        held = true;
        await gate;
      }
      return rows;
    });
    const stale = GameDao.getGames(1000);
    await new Promise((r) => setTimeout(r, 0));
    await GameDao.addGame({ name: "New" });
    release();
    expect(await stale).toEqual([]);
    expect((await GameDao.getGames(1000)).map((g) => g.name)).toEqual(["New"]);
  });
});
