import { asc, eq } from "drizzle-orm";
import { db, unwrap } from "../database";
import { players } from "../schema";
import { generateSnowflake } from "../snowflake";
import type { Player } from "../types";
import { pickColumns } from "./columns";

const PLAYER_COLUMNS = ["id", "snowflake", "name", "data", "created_at", "updated_at"] as const;

async function addPlayer(record: Partial<Player>): Promise<Player> {
  try {
    const snowflake = generateSnowflake().toString();
    // A new player always starts with an empty bio; other data comes through edits.
    await unwrap(db.insert(players).values({ snowflake, name: record.name as string, data: { bio: "" } }));
    const stored = await unwrap(db.select().from(players).where(eq(players.snowflake, snowflake)).limit(1));
    if (stored.length === 0) throw new Error("Failed to create player - no result returned");
    return stored[0];
  } catch (error) {
    console.error("Error in addPlayer:", error);
    throw new Error("Failed to process player");
  }
}

async function getPlayer(id: number): Promise<Player[]> {
  return await unwrap(db.select().from(players).where(eq(players.id, id)));
}

async function getPlayers(limit: number): Promise<Player[]> {
  try {
    return await unwrap(db.select().from(players).orderBy(asc(players.name)).limit(limit));
  } catch (error) {
    console.error("Error in getPlayers:", error);
    throw error;
  }
}

async function updatePlayer(record: Partial<Player>): Promise<Player[]> {
  return await unwrap(
    db
      .update(players)
      .set(pickColumns(record, PLAYER_COLUMNS))
      .where(eq(players.id, record.id ?? -1))
      .returning(),
  );
}

async function deletePlayer(record: Partial<Player>): Promise<Player[]> {
  return await unwrap(
    db
      .delete(players)
      .where(eq(players.id, record.id ?? -1))
      .returning(),
  );
}

export const PlayerDao = { addPlayer, getPlayer, getPlayers, updatePlayer, deletePlayer };
