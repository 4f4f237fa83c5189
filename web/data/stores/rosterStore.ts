import { create } from "zustand";
import { RosterDao } from "../dao/rosterDao";
import type { Roster } from "../types";
import { LIST_LIMIT, storeAction, withCreated } from "./common";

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

  fetchRosters: () =>
    storeAction(set, { log: "Failed to fetch rosters:", fallback: "Failed to fetch rosters", reset: { rosters: [] } }, async () => {
      const rosters = await RosterDao.getRosters(LIST_LIMIT);
      set({ rosters, error: null });
    }),

  fetchRoster: (id) =>
    storeAction(set, { log: "Failed to fetch roster:", fallback: "Failed to fetch roster" }, async () => {
      const rosters = await RosterDao.getRoster(id);
      set({ rosters, error: null });
    }),

  createRoster: (record) =>
    storeAction(set, { log: "Failed to create roster:", fallback: "Failed to create roster", passOn: true }, async () => {
      const roster = await RosterDao.addRoster(record);
      set((s) => ({ rosters: withCreated(s.rosters, roster), error: null }));
      return roster;
    }),

  deleteRoster: (record) =>
    storeAction(set, { log: "Failed to delete roster:", fallback: "Failed to delete roster" }, async () => {
      await RosterDao.deleteRoster(record);
      set({ error: null });
    }),

  editRoster: (record) =>
    storeAction(set, { log: "Failed to edit roster:", fallback: "Failed to edit roster", passOn: true }, async () => {
      const roster = await RosterDao.updateRoster(record);
      set((s) => ({
        rosters: s.rosters.map((r) => (r.snowflake === roster.snowflake ? roster : r)),
        error: null,
      }));
      return roster;
    }),
}));
