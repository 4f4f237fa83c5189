import { create } from "zustand";
import { RosterDao } from "../dao/rosterDao";
import type { Roster } from "../types";
import { errorText, LIST_LIMIT } from "./common";

export interface RosterStore {
  rosters: Roster[];
  loading: boolean;
  error: string | null;
  fetchRosters(): Promise<void>;
  fetchRoster(id: number): Promise<void>;
  createRoster(record: Partial<Roster>): Promise<Roster>;
  deleteRoster(record: Partial<Roster>): Promise<void>;
  editRoster(record: Partial<Roster>): Promise<Roster>;
}

export const useRosterStore = create<RosterStore>()((set) => ({
  rosters: [],
  loading: false,
  error: null,

  fetchRosters: async () => {
    set({ loading: true, error: null });
    try {
      const rosters = await RosterDao.getRosters(LIST_LIMIT);
      set({ rosters, error: null });
    } catch (error) {
      console.error("Failed to fetch rosters:", error);
      set({ error: errorText(error, "Failed to fetch rosters"), rosters: [] });
    } finally {
      set({ loading: false });
    }
  },

  fetchRoster: async (id) => {
    set({ loading: true, error: null });
    try {
      const rosters = await RosterDao.getRoster(id);
      set({ rosters, error: null });
    } catch (error) {
      console.error("Failed to fetch roster:", error);
      set({ error: errorText(error, "Failed to fetch roster") });
    } finally {
      set({ loading: false });
    }
  },

  createRoster: async (record) => {
    set({ loading: true, error: null });
    try {
      const roster = await RosterDao.addRoster(record);
      set((s) => ({ rosters: [...s.rosters, roster], error: null }));
      return roster;
    } catch (error) {
      console.error("Failed to create roster:", error);
      set({ error: errorText(error, "Failed to create roster") });
      throw error;
    } finally {
      set({ loading: false });
    }
  },

  deleteRoster: async (record) => {
    set({ loading: true, error: null });
    try {
      await RosterDao.deleteRoster(record);
      set({ error: null });
    } catch (error) {
      console.error("Failed to delete roster:", error);
      set({ error: errorText(error, "Failed to delete roster") });
    } finally {
      set({ loading: false });
    }
  },

  editRoster: async (record) => {
    set({ loading: true, error: null });
    try {
      const roster = await RosterDao.updateRoster(record);
      set((s) => ({
        rosters: s.rosters.map((r) => (r.snowflake === roster.snowflake ? roster : r)),
        error: null,
      }));
      return roster;
    } catch (error) {
      console.error("Failed to edit roster:", error);
      set({ error: errorText(error, "Failed to edit roster") });
      throw error;
    } finally {
      set({ loading: false });
    }
  },
}));
