import { create } from "zustand";
import { PlayerDao } from "../dao/playerDao";
import type { Player } from "../types";
import { errorText, LIST_LIMIT } from "./common";

export interface PlayerStore {
  players: Player[];
  loading: boolean;
  error: string | null;
  fetchPlayers(): Promise<void>;
  fetchPlayer(id: number): Promise<void>;
  createPlayer(record: Partial<Player>): Promise<Player>;
  deletePlayer(record: Partial<Player>): Promise<void>;
  editPlayer(record: Partial<Player>): Promise<void>;
}

export const usePlayerStore = create<PlayerStore>()((set) => ({
  players: [],
  loading: false,
  error: null,

  fetchPlayers: async () => {
    set({ loading: true, error: null });
    try {
      const players = await PlayerDao.getPlayers(LIST_LIMIT);
      set({ players, error: null });
    } catch (error) {
      console.error("Failed to fetch players:", error);
      set({ error: errorText(error, "Failed to fetch players"), players: [] });
    } finally {
      set({ loading: false });
    }
  },

  fetchPlayer: async (id) => {
    set({ loading: true, error: null });
    try {
      const players = await PlayerDao.getPlayer(id);
      set({ players, error: null });
    } catch (error) {
      console.error("Failed to fetch player:", error);
      set({ error: errorText(error, "Failed to fetch player") });
    } finally {
      set({ loading: false });
    }
  },

  createPlayer: async (record) => {
    set({ loading: true, error: null });
    try {
      const player = await PlayerDao.addPlayer(record);
      set((s) => ({ players: [...s.players, player], error: null }));
      return player;
    } catch (error) {
      console.error("Failed to create player:", error);
      set({ error: errorText(error, "Failed to create player") });
      throw error;
    } finally {
      set({ loading: false });
    }
  },

  deletePlayer: async (record) => {
    set({ loading: true, error: null });
    try {
      await PlayerDao.deletePlayer(record);
      set({ error: null });
    } catch (error) {
      console.error("Failed to delete player:", error);
      set({ error: errorText(error, "Failed to delete player") });
    } finally {
      set({ loading: false });
    }
  },

  // The list is left alone: callers refetch the player they show.
  editPlayer: async (record) => {
    set({ loading: true, error: null });
    try {
      await PlayerDao.updatePlayer(record);
      set({ error: null });
    } catch (error) {
      console.error("Failed to edit player:", error);
      set({ error: errorText(error, "Failed to edit player") });
    } finally {
      set({ loading: false });
    }
  },
}));
