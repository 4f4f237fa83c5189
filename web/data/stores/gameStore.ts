import { create } from "zustand";
import { GameDao } from "../dao/gameDao";
import type { Game } from "../types";
import { errorText, LIST_LIMIT } from "./common";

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

  fetchGames: async () => {
    set({ loading: true, error: null });
    try {
      console.time("fetchGames");
      const games = await GameDao.getGames(LIST_LIMIT);
      console.timeEnd("fetchGames");
      set({ games, error: null });
    } catch (error) {
      console.error("Failed to fetch games:", error);
      set({ error: errorText(error, "Failed to fetch games"), games: [] });
    } finally {
      set({ loading: false });
    }
  },

  fetchGame: async (id) => {
    set({ loading: true, error: null });
    try {
      const games = await GameDao.getGame(id);
      set({ games, error: null });
    } catch (error) {
      console.error("Failed to fetch game:", error);
      set({ error: errorText(error, "Failed to fetch game") });
    } finally {
      set({ loading: false });
    }
  },

  createGame: async (record) => {
    set({ loading: true, error: null });
    try {
      const game = await GameDao.addGame(record);
      set((s) => ({ games: [...s.games, game], error: null }));
      return game;
    } catch (error) {
      console.error("Failed to create game:", error);
      set({ error: errorText(error, "Failed to create game") });
      throw error;
    } finally {
      set({ loading: false });
    }
  },

  deleteGame: async (record) => {
    set({ loading: true, error: null });
    try {
      await GameDao.deleteGame(record);
      set({ error: null });
    } catch (error) {
      console.error("Failed to delete game:", error);
      set({ error: errorText(error, "Failed to delete game") });
    } finally {
      set({ loading: false });
    }
  },

  editGame: async (record) => {
    set({ loading: true, error: null });
    try {
      const game = await GameDao.updateGame(record);
      set((s) => ({ games: s.games.map((g) => (g.id === game.id ? game : g)), error: null }));
    } catch (error) {
      console.error("Failed to edit game:", error);
      set({ error: errorText(error, "Failed to edit game") });
    } finally {
      set({ loading: false });
    }
  },
}));
