import { asc, eq } from "drizzle-orm";
import { errorText } from "../../lib/errorText";
import { db, unwrap } from "../database";
import { games } from "../schema";
import { generateSnowflake } from "../snowflake";
import type { Game, GameData } from "../types";

export const GAMES_CACHE_TTL_MS = 5000;

/** The last list of games read from the database, or null. */
export let gamesListCache: Game[] | null = null;
let gamesCacheFilledAt = 0;
// Bumped by every clear, so that a list read before a write cannot refill the cache after it.
let cacheGeneration = 0;

export function clearGamesCache(): void {
  gamesListCache = null;
  cacheGeneration++;
}

// Undefined members would vanish from the JSON text; store them as null instead.
function jsonCopy<T>(value: T): T {
  return JSON.parse(JSON.stringify(value, (_key, member: unknown) => (member === undefined ? null : member))) as T;
}

function newGameData(): GameData {
  return { displays: [{ title: "High Scores", rows: 5, category: "table", filteredUnits: [] }] };
}

async function addGame(record: Partial<Game>): Promise<Game> {
  try {
    const snowflake = generateSnowflake().toString();
    const row = {
      snowflake,
      name: record.name || "Untitled Game",
      description: record.description ?? "",
      data: record.data == null ? newGameData() : jsonCopy(record.data),
      roster: record.roster || null,
    };
    await unwrap(db.insert(games).values(row));
    const stored = await unwrap(db.select().from(games).where(eq(games.snowflake, snowflake)));
    if (stored.length === 0) throw new Error("Failed to fetch inserted game");
    clearGamesCache();
    return stored[0];
  } catch (error) {
    throw new Error("Failed to create game - " + errorText(error));
  }
}

async function getGame(id: number): Promise<Game[]> {
  return await unwrap(db.select().from(games).where(eq(games.id, id)));
}

async function getGames(limit: number): Promise<Game[]> {
  const now = Date.now();
  if (gamesListCache !== null && now - gamesCacheFilledAt < GAMES_CACHE_TTL_MS) {
    return gamesListCache.slice(0, limit);
  }
  const generation = cacheGeneration;
  try {
    const list = (await unwrap(db.select().from(games).orderBy(asc(games.name)).limit(limit))) as Game[];
    if (generation === cacheGeneration) {
      gamesListCache = list.slice();
      gamesCacheFilledAt = now;
    }
    return list;
  } catch (error) {
    console.error("Error in getGames:", error);
    throw error;
  }
}

async function updateGame(record: Partial<Game>): Promise<Game> {
  try {
    const id = record.id ?? -1;
    await unwrap(
      db
        .update(games)
        .set({
          name: record.name,
          description: record.description,
          data: record.data,
          roster: record.roster,
          updated_at: new Date().toISOString(),
        })
        .where(eq(games.id, id)),
    );
    const stored = await unwrap(db.select().from(games).where(eq(games.id, id)));
    if (stored.length === 0) throw new Error("Failed to update game - record not found after update");
    clearGamesCache();
    return stored[0];
  } catch (error) {
    console.error("Error in updateGame:", error);
    throw new Error("Failed to process game");
  }
}

async function deleteGame(record: Partial<Game>): Promise<Game[]> {
  const deleted = await unwrap(
    db
      .delete(games)
      .where(eq(games.id, record.id ?? -1))
      .returning(),
  );
  clearGamesCache();
  return deleted;
}

export const GameDao = { addGame, getGame, getGames, updateGame, deleteGame, clearGamesCache };
