// The statement texts and bound values are a contract with the stored file and the log.
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { clearGamesCache, GameDao, PlayerDao, RosterDao, ScoreDao } from "../../../web/data";
import { quietConsole, type ConsoleSpies } from "../support/console";
import { installTestBridge, type TestBridge } from "../support/sqlBridge";

const GAME_COLS = `"id", "snowflake", "name", "description", "data", "roster", "created_at", "updated_at"`;
const PLAYER_COLS = `"id", "snowflake", "name", "data", "created_at", "updated_at"`;
const SCORE_COLS = `"id", "snowflake", "player", "game", "unit_id", "unit_type", "datum", "created_at", "updated_at"`;
const ROSTER_COLS = `"id", "snowflake", "name", "description", "allow", "deny", "opt_in", "opt_out", "created_at", "updated_at"`;
const SNOWFLAKE = expect.stringMatching(/^[1-9]\d*$/);
const ISO_MS = expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
const STAMP = "2025-03-04 05:06:07";

let bridge: TestBridge;
let out: ConsoleSpies;

beforeEach(() => {
  out = quietConsole();
  bridge = installTestBridge();
  clearGamesCache();
  bridge.sqlite.exec(`
    insert into games (snowflake, name, description, data, roster) values ('11', 'Pinball', 'd', '{"theme":"x"}', null);
    insert into players (snowflake, name, data, created_at, updated_at) values ('21', 'Ada', '{}', '${STAMP}', '${STAMP}');
    insert into rosters (snowflake, name, description, allow, deny, opt_in, opt_out, created_at, updated_at)
      values ('31', 'Team', '', '[]', '[]', '[]', '[]', '${STAMP}', '${STAMP}');
    insert into scores (snowflake, player, game, unit_id, unit_type, datum) values ('41', '21', '11', 7, 'score', 10);
  `);
});
afterEach(() => bridge.uninstall());

const game = { id: 1, snowflake: "11", name: "Pinball", description: "d", data: { theme: "x" }, roster: null };
const player = { id: 1, snowflake: "21", name: "Ada", data: {}, created_at: STAMP, updated_at: STAMP };
const roster = {
  id: 1,
  snowflake: "31",
  name: "Team",
  description: "",
  allow: [],
  deny: [],
  opt_in: [],
  opt_out: [],
  created_at: STAMP,
  updated_at: STAMP,
};
const score = { id: 1, snowflake: "41", player: "21", game: "11", unit_id: 7, unit_type: "score", datum: 10 };

type Case = [string, () => Promise<unknown>, { op: string; query: string; values: unknown[] }[]];

const cases: Case[] = [
  [
    "addGame",
    () => GameDao.addGame({ name: "Darts", description: "x", roster: "31", data: { theme: "t" } }),
    [
      {
        op: "execute",
        query: `insert into "games" (${GAME_COLS}) values (null, ?, ?, ?, ?, ?, (CURRENT_TIMESTAMP), (CURRENT_TIMESTAMP))`,
        values: [SNOWFLAKE, "Darts", "x", `{"theme":"t"}`, "31"],
      },
      { op: "select", query: `select ${GAME_COLS} from "games" where "games"."snowflake" = ?`, values: [SNOWFLAKE] },
    ],
  ],
  ["getGame", () => GameDao.getGame(1), [{ op: "select", query: `select ${GAME_COLS} from "games" where "games"."id" = ?`, values: [1] }]],
  ["getGames", () => GameDao.getGames(1000), [{ op: "select", query: `select ${GAME_COLS} from "games" order by "games"."name" asc limit ?`, values: [1000] }]],
  [
    "updateGame",
    () => GameDao.updateGame(game),
    [
      {
        op: "execute",
        query: `update "games" set "name" = ?, "description" = ?, "data" = ?, "roster" = ?, "updated_at" = ? where "games"."id" = ?`,
        values: ["Pinball", "d", `{"theme":"x"}`, null, ISO_MS, 1],
      },
      { op: "select", query: `select ${GAME_COLS} from "games" where "games"."id" = ?`, values: [1] },
    ],
  ],
  [
    "updateGame with only a name",
    () => GameDao.updateGame({ id: 1, name: "N" }),
    [
      { op: "execute", query: `update "games" set "name" = ?, "updated_at" = ? where "games"."id" = ?`, values: ["N", ISO_MS, 1] },
      { op: "select", query: `select ${GAME_COLS} from "games" where "games"."id" = ?`, values: [1] },
    ],
  ],
  ["deleteGame", () => GameDao.deleteGame(game), [{ op: "select", query: `delete from "games" where "games"."id" = ? returning ${GAME_COLS}`, values: [1] }]],
  [
    "addRoster",
    () => RosterDao.addRoster({ name: "R", description: "", allow: ["21"], deny: [], opt_in: [], opt_out: [] }),
    [
      {
        op: "execute",
        query: `insert into "rosters" (${ROSTER_COLS}) values (null, ?, ?, ?, ?, ?, ?, ?, (CURRENT_TIMESTAMP), (CURRENT_TIMESTAMP))`,
        values: [SNOWFLAKE, "R", "", `["21"]`, "[]", "[]", "[]"],
      },
      { op: "select", query: `select ${ROSTER_COLS} from "rosters" where "rosters"."snowflake" = ?`, values: [SNOWFLAKE] },
    ],
  ],
  [
    "addRoster with absent lists",
    () => RosterDao.addRoster({ name: "R", allow: ["21"] }),
    [
      {
        op: "execute",
        query: `insert into "rosters" (${ROSTER_COLS}) values (null, ?, ?, null, ?, null, null, null, (CURRENT_TIMESTAMP), (CURRENT_TIMESTAMP))`,
        values: [SNOWFLAKE, "R", `["21"]`],
      },
      { op: "select", query: `select ${ROSTER_COLS} from "rosters" where "rosters"."snowflake" = ?`, values: [SNOWFLAKE] },
    ],
  ],
  ["getRoster", () => RosterDao.getRoster(1), [{ op: "select", query: `select ${ROSTER_COLS} from "rosters" where "rosters"."id" = ?`, values: [1] }]],
  [
    "getRosters",
    () => RosterDao.getRosters(1000),
    [{ op: "select", query: `select ${ROSTER_COLS} from "rosters" order by "rosters"."name" asc limit ?`, values: [1000] }],
  ],
  [
    "updateRoster of a whole record (unknown keys ignored)",
    () => RosterDao.updateRoster({ ...roster, extra: 1 } as never),
    [
      {
        op: "execute",
        query: `update "rosters" set "id" = ?, "snowflake" = ?, "name" = ?, "description" = ?, "allow" = ?, "deny" = ?, "opt_in" = ?, "opt_out" = ?, "created_at" = ?, "updated_at" = ? where "rosters"."id" = ?`,
        values: [1, "31", "Team", "", "[]", "[]", "[]", "[]", STAMP, STAMP, 1],
      },
      { op: "select", query: `select ${ROSTER_COLS} from "rosters" where "rosters"."snowflake" = ?`, values: ["31"] },
    ],
  ],
  [
    "deleteRoster",
    () => RosterDao.deleteRoster(roster),
    [{ op: "select", query: `delete from "rosters" where "rosters"."id" = ? returning ${ROSTER_COLS}`, values: [1] }],
  ],
  [
    "addPlayer",
    () => PlayerDao.addPlayer({ name: "Bo", data: { bio: "kept out" } }),
    [
      {
        op: "execute",
        query: `insert into "players" (${PLAYER_COLS}) values (null, ?, ?, ?, (CURRENT_TIMESTAMP), (CURRENT_TIMESTAMP))`,
        values: [SNOWFLAKE, "Bo", `{"bio":""}`],
      },
      { op: "select", query: `select ${PLAYER_COLS} from "players" where "players"."snowflake" = ? limit ?`, values: [SNOWFLAKE, 1] },
    ],
  ],
  ["getPlayer", () => PlayerDao.getPlayer(1), [{ op: "select", query: `select ${PLAYER_COLS} from "players" where "players"."id" = ?`, values: [1] }]],
  [
    "getPlayers",
    () => PlayerDao.getPlayers(1000),
    [{ op: "select", query: `select ${PLAYER_COLS} from "players" order by "players"."name" asc limit ?`, values: [1000] }],
  ],
  [
    "updatePlayer of a whole record",
    () => PlayerDao.updatePlayer(player),
    [
      {
        op: "select",
        query: `update "players" set "id" = ?, "snowflake" = ?, "name" = ?, "data" = ?, "created_at" = ?, "updated_at" = ? where "players"."id" = ? returning ${PLAYER_COLS}`,
        values: [1, "21", "Ada", "{}", STAMP, STAMP, 1],
      },
    ],
  ],
  [
    "updatePlayer with null data and no timestamps",
    () => PlayerDao.updatePlayer({ id: 1, data: null, updated_at: undefined }),
    [{ op: "select", query: `update "players" set "id" = ?, "data" = ? where "players"."id" = ? returning ${PLAYER_COLS}`, values: [1, null, 1] }],
  ],
  [
    "deletePlayer",
    () => PlayerDao.deletePlayer(player),
    [{ op: "select", query: `delete from "players" where "players"."id" = ? returning ${PLAYER_COLS}`, values: [1] }],
  ],
  [
    "addScore",
    () => ScoreDao.addScore({ game: "11", player: "21", unit_id: 7, unit_type: "time", datum: 93 }),
    [
      {
        op: "execute",
        query: `insert into "scores" (${SCORE_COLS}) values (null, ?, ?, ?, ?, ?, ?, (CURRENT_TIMESTAMP), (CURRENT_TIMESTAMP))`,
        values: [SNOWFLAKE, "21", "11", 7, "time", 93],
      },
      { op: "select", query: `select ${SCORE_COLS} from "scores" where "scores"."snowflake" = ?`, values: [SNOWFLAKE] },
    ],
  ],
  ["getScore", () => ScoreDao.getScore(1), [{ op: "select", query: `select ${SCORE_COLS} from "scores" where "scores"."id" = ?`, values: [1] }]],
  [
    "getScores",
    () => ScoreDao.getScores(1000),
    [{ op: "select", query: `select ${SCORE_COLS} from "scores" order by "scores"."datum" asc limit ?`, values: [1000] }],
  ],
  [
    "getUniqueScoresByGame",
    () => ScoreDao.getUniqueScoresByGame("11", 1000),
    [
      {
        op: "select",
        query: [
          `select ${SCORE_COLS} from "scores" where "scores"."id" in (`,
          `          select max(id) `,
          `          from "scores" `,
          `          where "scores"."game" = ?`,
          `          group by "scores"."player"`,
          `        ) order by "scores"."player" COLLATE NOCASE asc, "scores"."datum" asc limit ?`,
        ].join("\n"),
        values: ["11", 1000],
      },
    ],
  ],
  [
    "getAllScoresByGame with a limit",
    () => ScoreDao.getAllScoresByGame("11", 1000),
    [{ op: "select", query: `select ${SCORE_COLS} from "scores" where "scores"."game" = ? order by "scores"."created_at" asc limit ?`, values: ["11", 1000] }],
  ],
  [
    "getAllScoresByGame without a limit",
    () => ScoreDao.getAllScoresByGame("11"),
    [{ op: "select", query: `select ${SCORE_COLS} from "scores" where "scores"."game" = ? order by "scores"."created_at" asc`, values: ["11"] }],
  ],
  [
    "updateScore",
    () => ScoreDao.updateScore(score),
    [
      {
        op: "execute",
        query: `update "scores" set "snowflake" = ?, "player" = ?, "game" = ?, "unit_id" = ?, "unit_type" = ?, "datum" = ? where "scores"."id" = ?`,
        values: ["41", "21", "11", 7, "score", 10, 1],
      },
      { op: "select", query: `select ${SCORE_COLS} from "scores" where "scores"."snowflake" = ?`, values: ["41"] },
    ],
  ],
  [
    "deleteScore",
    () => ScoreDao.deleteScore(score),
    [{ op: "select", query: `delete from "scores" where "scores"."id" = ? returning ${SCORE_COLS}`, values: [1] }],
  ],
  [
    "deleteScoresByUnitId",
    () => ScoreDao.deleteScoresByUnitId(7, "11"),
    [{ op: "select", query: `delete from "scores" where "scores"."unit_id" = ? AND "scores"."game" = ? returning ${SCORE_COLS}`, values: [7, "11"] }],
  ],
  [
    "a record without id uses -1",
    () => GameDao.deleteGame({}),
    [{ op: "select", query: `delete from "games" where "games"."id" = ? returning ${GAME_COLS}`, values: [-1] }],
  ],
];

describe("statement texts and bound values", () => {
  test.each(cases)("%s", async (_name, run, expected) => {
    await run();
    expect(bridge.statements).toEqual(expected);
  });
});

describe("query log", () => {
  test("one line per statement, params only when values are bound", async () => {
    await GameDao.getGames(1000);
    await ScoreDao.getScores(3);
    expect(out.logTexts().filter((l) => l.startsWith("Query: "))).toEqual([
      `Query: select ${GAME_COLS} from "games" order by "games"."name" asc limit ? -- params: [1000]`,
      `Query: select ${SCORE_COLS} from "scores" order by "scores"."datum" asc limit ? -- params: [3]`,
    ]);
  });

  test("a JSON column value is written as a JSON string of its text; null as null", async () => {
    await GameDao.updateGame({ id: 1, data: { theme: "a" }, roster: null });
    const line = out.logTexts().find((l) => l.startsWith("Query: update"));
    expect(line).toMatch(/ -- params: \["\{\\"theme\\":\\"a\\"\}", null, "[^"]+Z", 1\]$/);
  });

  test("a statement without values has no params part", async () => {
    const { db } = await import("../../../web/data/database");
    const { sql } = await import("drizzle-orm");
    await db.all(sql`select count(*) from "games"`);
    expect(out.logTexts()).toContain(`Query: select count(*) from "games"`);
  });
});
