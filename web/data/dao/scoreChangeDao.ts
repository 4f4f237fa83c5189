import { sql } from "drizzle-orm";
import { db, unwrap } from "../database";
import { SCORE_COLUMNS, scoreFromRow } from "./scoreRows";
import type { Score } from "../types";

// Triggers in the database file count, per game, the score rows inserted, deleted and updated
// by any writer (every window of this program and any other program on the file). A page that
// keeps a game's list compares these counts with the ones it read with the list: one indexed
// look-up tells it whether the rows it holds may have changed, without reading them.
//
// - The triggers never raise a conflict of their own: an outer INSERT OR ABORT (or OR REPLACE)
//   would otherwise lend its conflict rule to them and fail, or reset, the counts.
// - A row pushed out by REPLACE (an insert or an id change onto an existing id) fires no delete
//   trigger, so it is counted as deleted, for its own game, before the statement takes its id.
export const SCORE_CHANGES_TABLE = "_score_changes";
// addScore and updateScore read their row back by snowflake: without an index that is a scan of
// the whole table on every save. No score list statement can use it, so it leaves their plans
// (and the order of same-second rows) as they were.
const SNOWFLAKE_INDEX = "_scores_by_snowflake";
const TRIGGERS = [
  "_score_changes_insert",
  "_score_changes_delete",
  "_score_changes_update",
  "_score_changes_displace_by_insert",
  "_score_changes_displace_by_update",
] as const;

const T = `"${SCORE_CHANGES_TABLE}"`;
// The game's counts row, made when missing; `game` is an expression over the trigger's row.
const countsRowOf = (game: string) => `INSERT INTO ${T} ("game") SELECT ${game} WHERE NOT EXISTS (SELECT 1 FROM ${T} WHERE "game" = ${game});`;
const count = (column: string, game: string) => `UPDATE ${T} SET "${column}" = "${column}" + 1 WHERE "game" = ${game};`;
const displaced = `(SELECT "game" FROM "scores" WHERE "id" = new."id")`;
const displaces = `EXISTS (SELECT 1 FROM "scores" WHERE "id" = new."id")`;

// One statement per call (the table before the triggers that write it); each stands alone, and
// a set left half made by a failure is completed by the next page that looks.
const TRACKING_SQL = [
  `CREATE INDEX IF NOT EXISTS "${SNOWFLAKE_INDEX}" ON "scores" ("snowflake")`,
  `CREATE TABLE IF NOT EXISTS ${T} ("game" text PRIMARY KEY NOT NULL, ` +
    `"inserted" integer NOT NULL DEFAULT 0, "deleted" integer NOT NULL DEFAULT 0, "updated" integer NOT NULL DEFAULT 0)`,
  `CREATE TRIGGER IF NOT EXISTS "${TRIGGERS[0]}" AFTER INSERT ON "scores" BEGIN ${countsRowOf('new."game"')} ${count("inserted", 'new."game"')} END`,
  `CREATE TRIGGER IF NOT EXISTS "${TRIGGERS[1]}" AFTER DELETE ON "scores" BEGIN ${countsRowOf('old."game"')} ${count("deleted", 'old."game"')} END`,
  `CREATE TRIGGER IF NOT EXISTS "${TRIGGERS[2]}" AFTER UPDATE ON "scores" BEGIN ` +
    `${countsRowOf('old."game"')} ${countsRowOf('new."game"')} ` +
    `UPDATE ${T} SET "updated" = "updated" + 1 WHERE "game" IN (old."game", new."game"); END`,
  `CREATE TRIGGER IF NOT EXISTS "${TRIGGERS[3]}" BEFORE INSERT ON "scores" WHEN ${displaces} BEGIN ` +
    `${countsRowOf(displaced)} ${count("deleted", displaced)} END`,
  `CREATE TRIGGER IF NOT EXISTS "${TRIGGERS[4]}" BEFORE UPDATE OF "id" ON "scores" ` +
    `WHEN new."id" IS NOT old."id" AND ${displaces} BEGIN ${countsRowOf(displaced)} ${count("deleted", displaced)} END`,
];

const TRACKING_OBJECTS = [SNOWFLAKE_INDEX, SCORE_CHANGES_TABLE, ...TRIGGERS];
const quotedList = (names: readonly string[]) => names.map((n) => `'${n}'`).join(", ");

const present = async () => {
  const rows = await unwrap(db.all<unknown[]>(sql.raw(`select count(*) from "sqlite_master" where "name" in (${quotedList(TRACKING_OBJECTS)})`)));
  return Number(rows[0]?.[0]) === TRACKING_OBJECTS.length;
};

async function make(): Promise<boolean> {
  for (const statement of TRACKING_SQL) await unwrap(db.run(sql.raw(statement)));
  return present();
}

/**
 * Makes the change counts (and the read-back index) when the file has none yet; answers whether
 * they are in place. Only the first page on a new file writes anything; later calls are one read.
 */
async function ensureTracking(): Promise<boolean> {
  return (await present()) || make();
}

/**
 * After a failed statement: makes again what another program dropped of the counts. Answers
 * true only when something was missing and all is in place again; never rejects.
 */
async function restoreTracking(): Promise<boolean> {
  try {
    if (await present()) return false;
    const made = await make();
    console.warn("Score change counts were missing and have been made again");
    return made;
  } catch (error) {
    console.warn("Score change counts could not be looked at or made again:", error);
    return false;
  }
}

// A refusal of the database: the statement did not happen, so it may run again.
const refusedByDatabase = (error: unknown) => typeof error === "string" && error.startsWith("error returned from database:");

/**
 * Runs a write of scores. The triggers write the counts table: with the table dropped and the
 * triggers kept, every write of scores is refused. Such a write runs once more after the counts
 * are made again; any other failure is passed on as it came.
 */
async function writeScores<T>(write: () => Promise<T>): Promise<T> {
  try {
    return await write();
  } catch (error) {
    if (!refusedByDatabase(error) || !(await restoreTracking())) throw error;
    return write();
  }
}

export interface ChangeCounts {
  inserted: number;
  deleted: number;
  updated: number;
}

/** What the file says about one game at one moment (one statement, so one snapshot). */
export interface ScoreChanges {
  counts: ChangeCounts;
  /** The greatest score id in the whole table (0 when it is empty). */
  top: number;
  /** The file's schema version: any change of tables, triggers or indexes moves it. */
  schema: number;
  /** Whether the counting triggers are all in place. */
  tracked: boolean;
  /** Whether scores has an index of someone else's, which could change the order of same-second rows. */
  otherIndexed: boolean;
  /** The game's rows with an id above the one asked for, oldest first, same-second rows by id. */
  newer: Score[];
  /** The ids of the game's rows up to the id asked for, when asked for. */
  ids?: number[];
}

const ROW = sql.raw(SCORE_COLUMNS.map((c) => `"s"."${c}"`).join(", "));
const FACTS = sql.raw(
  `"v"."inserted", "v"."deleted", "v"."updated", ` +
    `(select max("id") from "scores") as "top", ` +
    `(select "schema_version" from pragma_schema_version) as "schema", ` +
    `(select count(*) from "sqlite_master" where "type" = 'trigger' and "name" in (${quotedList(TRIGGERS)})) as "triggers", ` +
    `(select count(*) from "sqlite_master" where "type" = 'index' and "tbl_name" = 'scores' and "name" <> '${SNOWFLAKE_INDEX}') as "indexes"`,
);
const FACT_COUNT = 7;

// "id > ?" walks the primary key from that id on, so the cost follows the rows added since.
const joins = (afterId: number | null) =>
  sql.join(
    [
      sql`left join ${sql.raw(T)} as "v" on "v"."game" = "k"."game"`,
      sql`left join "scores" as "s" on "s"."id" > ${afterId} and "s"."game" = "k"."game"`,
      sql`order by "s"."created_at" asc, "s"."id" asc`,
    ],
    sql` `,
  );

function readChanges(rows: unknown[][], withIds: boolean): ScoreChanges {
  const first = rows[0];
  const n = (v: unknown) => (v == null ? 0 : Number(v));
  const newer: Score[] = [];
  for (const row of rows) {
    if (row[FACT_COUNT] != null) newer.push(scoreFromRow(row, FACT_COUNT));
  }
  const changes: ScoreChanges = {
    counts: { inserted: n(first[0]), deleted: n(first[1]), updated: n(first[2]) },
    top: n(first[3]),
    schema: n(first[4]),
    tracked: n(first[5]) === TRIGGERS.length,
    otherIndexed: n(first[6]) > 0,
    newer,
  };
  if (withIds) changes.ids = JSON.parse(String(first[FACT_COUNT + SCORE_COLUMNS.length])) as number[];
  return changes;
}

/** The game's counts and its rows added after `afterId`; null asks for the counts alone. */
async function getChanges(game: string, afterId: number | null): Promise<ScoreChanges> {
  const rows = await unwrap(db.all<unknown[]>(sql`select ${FACTS}, ${ROW} from (select ${game} as "game") as "k" ${joins(afterId)}`));
  return readChanges(rows, false);
}

/**
 * As getChanges, with the ids of the game's rows up to `upTo` read in the same snapshot: the
 * way to learn which held rows were deleted without reading the rows again.
 */
async function getChangesWithIds(game: string, afterId: number, upTo: number): Promise<ScoreChanges> {
  const ids = sql`(select json_group_array("id") as "ids" from "scores" where "game" = ${game} and "id" <= ${upTo})`;
  const rows = await unwrap(
    db.all<unknown[]>(sql`select ${FACTS}, ${ROW}, "i"."ids" from (select ${game} as "game") as "k" cross join ${ids} as "i" ${joins(afterId)}`),
  );
  return readChanges(rows, true);
}

export const ScoreChangeDao = { ensureTracking, restoreTracking, writeScores, getChanges, getChangesWithIds };
