import { create } from "zustand";
import { PlayerDao } from "../dao/playerDao";
import type { Player } from "../types";
import { LIST_LIMIT, storeAction, withCreated } from "./common";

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

  fetchPlayers: () =>
    storeAction(set, { log: "Failed to fetch players:", fallback: "Failed to fetch players", reset: { players: [] } }, async () => {
      const players = await PlayerDao.getPlayers(LIST_LIMIT);
      set({ players, error: null });
    }),

  fetchPlayer: (id) =>
    storeAction(set, { log: "Failed to fetch player:", fallback: "Failed to fetch player" }, async () => {
      const players = await PlayerDao.getPlayer(id);
      set({ players, error: null });
    }),

  createPlayer: (record) =>
    storeAction(set, { log: "Failed to create player:", fallback: "Failed to create player", passOn: true }, async () => {
      const player = await PlayerDao.addPlayer(record);
      set((s) => ({ players: withCreated(s.players, player), error: null }));
      return player;
    }),

  deletePlayer: (record) =>
    storeAction(set, { log: "Failed to delete player:", fallback: "Failed to delete player" }, async () => {
      await PlayerDao.deletePlayer(record);
      set({ error: null });
    }),

  // The list is left alone: callers refetch the player they show.
  editPlayer: (record) =>
    storeAction(set, { log: "Failed to edit player:", fallback: "Failed to edit player" }, async () => {
      await PlayerDao.updatePlayer(record);
      set({ error: null });
    }),
}));
