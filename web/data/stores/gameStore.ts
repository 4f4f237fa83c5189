import { create } from "zustand";
import { GameDao } from "../dao/gameDao";
import type { Game } from "../types";
import { LIST_LIMIT, storeAction, withCreated } from "./common";

export interface GameStore {
  games: Game[];
  loading: boolean;
  error: string | null;
  getGameBySnowflake(snowflake: string): Game | null;
  fetchGames(): Promise<void>;
  fetchGame(id: number): Promise<void>;
  createGame(record: Partial<Game>): Promise<Game>;
  deleteGame(record: Partial<Game>): Promise<void>;
  editGame(record: Partial<Game>): Promise<void>;
}

export const useGameStore = create<GameStore>()((set, get) => ({
  games: [],
  loading: false,
  error: null,

  getGameBySnowflake: (snowflake) => get().games.find((g) => g.snowflake === snowflake) ?? null,

  fetchGames: () =>
    storeAction(set, { log: "Failed to fetch games:", fallback: "Failed to fetch games", reset: { games: [] } }, async () => {
      console.time("fetchGames");
      const games = await GameDao.getGames(LIST_LIMIT);
      console.timeEnd("fetchGames");
      set({ games, error: null });
    }),

  fetchGame: (id) =>
    storeAction(set, { log: "Failed to fetch game:", fallback: "Failed to fetch game" }, async () => {
      const games = await GameDao.getGame(id);
      set({ games, error: null });
    }),

  createGame: (record) =>
    storeAction(set, { log: "Failed to create game:", fallback: "Failed to create game", passOn: true }, async () => {
      const game = await GameDao.addGame(record);
      set((s) => ({ games: withCreated(s.games, game), error: null }));
      return game;
    }),

  deleteGame: (record) =>
    storeAction(set, { log: "Failed to delete game:", fallback: "Failed to delete game" }, async () => {
      await GameDao.deleteGame(record);
      set({ error: null });
    }),

  editGame: (record) =>
    storeAction(set, { log: "Failed to edit game:", fallback: "Failed to edit game" }, async () => {
      const game = await GameDao.updateGame(record);
      set((s) => ({ games: s.games.map((g) => (g.id === game.id ? game : g)), error: null }));
    }),
}));
