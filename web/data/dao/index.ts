export { GameDao, gamesListCache, GAMES_CACHE_TTL_MS, clearGamesCache } from "./gameDao";
export { RosterDao } from "./rosterDao";
export { PlayerDao } from "./playerDao";
export { ScoreDao, type ScoreInput } from "./scoreDao";
export { ScoreChangeDao, type ChangeCounts, type ScoreChanges } from "./scoreChangeDao";
