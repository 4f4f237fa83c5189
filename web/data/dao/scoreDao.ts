import { asc, eq, sql } from "drizzle-orm";
import { db, unwrap } from "../database";
import { scores } from "../schema";
import { generateSnowflake } from "../snowflake";
import { ScoreChangeDao } from "./scoreChangeDao";
import { scoreFromRow } from "./scoreRows";
import type { Score } from "../types";

export type ScoreInput = Partial<Pick<Score, "game" | "player" | "unit_id" | "unit_type" | "snowflake" | "id">> & {
  datum?: number | string | null;
  [key: string]: unknown;
};

// Placeholders keep a score storable (every column is NOT NULL) even when the form left
// something out; readers treat them as references to nothing.
function scoreColumns(record: ScoreInput) {
  return {
    player: record.player || "BAD_PLAYER",
    game: record.game || "BAD_GAME",
    unit_id: record.unit_id || -1,
    unit_type: record.unit_type || "score",
    datum: Number(record.datum) || 0,
  };
}

async function addScore(record: ScoreInput): Promise<Score> {
  try {
    const snowflake = generateSnowflake().toString();
    const row = { snowflake, ...scoreColumns(record) };
    await ScoreChangeDao.writeScores(() => unwrap(db.insert(scores).values(row)));
    const stored = await unwrap(db.select().from(scores).where(eq(scores.snowflake, snowflake)));
    if (stored.length === 0) throw new Error("Failed to create Score - no result returned");
    return stored[0];
  } catch (error) {
    console.error("Error in addScore:", error);
    throw error instanceof Error ? error : new Error("Failed to process Score");
  }
}

async function getScore(id: number): Promise<Score[]> {
  return await unwrap(db.select().from(scores).where(eq(scores.id, id)));
}

async function getScores(limit: number): Promise<Score[]> {
  try {
    return await unwrap(db.select().from(scores).orderBy(asc(scores.datum)).limit(limit));
  } catch (error) {
    console.error("Error in getscores:", error);
    throw error;
  }
}

/** The newest row of each player in the game, players by snowflake (ignoring case). */
async function getUniqueScoresByGame(game: string, limit: number): Promise<Score[]> {
  try {
    return await unwrap(
      db
        .select()
        .from(scores)
        .where(
          sql`${scores.id} in (
          select max(id) 
          from ${scores} 
          where ${scores.game} = ${game}
          group by ${scores.player}
        )`,
        )
        .orderBy(sql`${scores.player} COLLATE NOCASE asc`, asc(scores.datum))
        .limit(limit),
    );
  } catch (error) {
    console.error("Error in getUniqueScoresByGame:", error);
    throw error;
  }
}

/**
 * The game's rows, oldest first. Without a limit every row is read: a per-game list that
 * stopped at the oldest rows would leave out every score saved after them.
 */
async function getAllScoresByGame(game: string, limit?: number): Promise<Score[]> {
  try {
    const query = db.select().from(scores).where(eq(scores.game, game)).orderBy(asc(scores.created_at));
    // The builder's text and log line, with the rows mapped here: a game's list can be long.
    const rows = await unwrap(db.all<unknown[]>((limit === undefined ? query : query.limit(limit)).getSQL()));
    return rows.map((row) => scoreFromRow(row));
  } catch (error) {
    console.error("Error in getAllScoresByGame:", error);
    throw error;
  }
}

async function updateScore(record: ScoreInput): Promise<Score> {
  try {
    const snowflake = String(record.snowflake ?? "BAD_ID");
    await ScoreChangeDao.writeScores(() =>
      unwrap(
        db
          .update(scores)
          .set({ snowflake, ...scoreColumns(record) })
          .where(eq(scores.id, record.id ?? -1)),
      ),
    );
    const stored = await unwrap(db.select().from(scores).where(eq(scores.snowflake, snowflake)));
    if (stored.length === 0) throw new Error("Failed to update Score - record not found after update");
    return stored[0];
  } catch (error) {
    console.error("Error in updateScore:", error);
    throw new Error("Failed to process Score");
  }
}

async function deleteScore(record: Partial<Score>): Promise<Score[]> {
  return await ScoreChangeDao.writeScores(() =>
    unwrap(
      db
        .delete(scores)
        .where(eq(scores.id, record.id ?? -1))
        .returning(),
    ),
  );
}

async function deleteScoresByUnitId(unitId: number, game: string): Promise<Score[]> {
  try {
    const deleted = (await ScoreChangeDao.writeScores(() =>
      unwrap(
        db
          .delete(scores)
          .where(sql`${eq(scores.unit_id, unitId)} AND ${eq(scores.game, game)}`)
          .returning(),
      ),
    )) as Score[];
    console.log(`Deleted ${deleted.length} scores for unit_id ${unitId}`);
    return deleted;
  } catch (error) {
    console.error("Error in deleteScoresByUnitId:", error);
    throw error;
  }
}

export const ScoreDao = {
  addScore,
  getScore,
  getScores,
  getUniqueScoresByGame,
  getAllScoresByGame,
  updateScore,
  deleteScore,
  deleteScoresByUnitId,
};
