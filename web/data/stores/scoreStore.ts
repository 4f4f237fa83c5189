import { create, type StoreApi } from "zustand";
import { emit } from "../../shell/ipc";
import { ScoreDao, type ScoreInput } from "../dao/scoreDao";
import type { Score, ScoreUpdatedEvent } from "../types";
import { LIST_LIMIT, storeAction, withCreated } from "./common";
import { showSavedScore, syncGameScores } from "./gameScoreLists";
import { versionOf } from "./scoreListChanges";

export interface ScoreStore {
  scores: Score[];
  loading: boolean;
  error: string | null;
  /**
   * Game snowflake to that game's score list. A list is changed in place where rows are added at
   * its end or taken out (see scoreListChanges); select its version beside it to follow those.
   */
  gameScores: Record<string, Score[]>;
  /** Game snowflake to the version of its list: it moves with every change of the list. */
  gameVersions: Record<string, number>;
  /** Milliseconds since 1970 of the last change of gameScores. */
  lastUpdated: number;
  fetchScores(): Promise<void>;
  fetchScore(id: number): Promise<void>;
  fetchUniqueScoresByGame(game: string): Promise<void>;
  /**
   * Sets the game's entry to exactly what a full read gives (oldest first, same-second rows by
   * id). Cheap to call often: the first call reads the list, later ones read what changed since
   * (one small statement when nothing did, and the entry then stays the same array). Calls for
   * one game run in turn; a failed call leaves the entry as it was.
   */
  fetchScoresByGame(game: string): Promise<void>;
  /**
   * Shows at once a score that another window announced in "score-updated", until the next
   * fetchScoresByGame of its game confirms it; one that does not fit the kept list is left to
   * that read. Never rejects.
   */
  showAnnouncedScore(score: Score): Promise<void>;
  /**
   * Saves the score and answers it once it is stored, whether or not the game's list could be
   * read again after it (a failure then is only logged); fails only when nothing was saved or
   * the saved row could not be read back.
   */
  createScore(record: ScoreInput): Promise<Score>;
  deleteScoresByUnitId(unitId: number, game: string): Promise<void>;
}

/** This page's id in "score-updated", made on the first save. */
export function windowId(): string {
  if (window.__plexadromeWindowId === undefined) {
    window.__plexadromeWindowId = `${Date.now()}-${Math.random()}`;
  }
  return window.__plexadromeWindowId;
}

function announce(score: Score): void {
  const payload: ScoreUpdatedEvent = { score, gameId: score.game, sourceWindowId: windowId() };
  const warn = (error: unknown) => console.warn("Failed to emit score-updated event:", error);
  // Saving is done; a window that misses the event still catches up on its own timer.
  try {
    emit("score-updated", payload).catch(warn);
  } catch (error) {
    warn(error);
  }
}

// A game's list holds every one of its rows, so that newer scores are never cut off; it is
// kept current by reading what changed, not the whole list again.
const withList = (s: ScoreStore, game: string, list: Score[]) => ({
  gameScores: { ...s.gameScores, [game]: list },
  gameVersions: { ...s.gameVersions, [game]: versionOf(list) },
  lastUpdated: Date.now(),
});

const listAccess = (game: string, set: StoreApi<ScoreStore>["setState"], get: () => ScoreStore, extra?: (s: ScoreStore) => Partial<ScoreStore>) => ({
  current: () => get().gameScores[game],
  commit: (list: Score[]) => set((s) => ({ ...extra?.(s), ...withList(s, game, list), error: null })),
});

export const useScoreStore = create<ScoreStore>()((set, get) => ({
  scores: [],
  loading: false,
  error: null,
  gameScores: {},
  gameVersions: {},
  lastUpdated: 0,

  fetchScores: () =>
    storeAction(set, { log: "Failed to fetch Scores:", fallback: "Failed to fetch Scores", reset: { scores: [] } }, async () => {
      const scores = await ScoreDao.getScores(LIST_LIMIT);
      set({ scores, error: null });
    }),

  fetchScore: (id) =>
    storeAction(set, { log: "Failed to fetch Score:", fallback: "Failed to fetch Score" }, async () => {
      const scores = await ScoreDao.getScore(id);
      set({ scores, error: null });
    }),

  fetchUniqueScoresByGame: (game) =>
    storeAction(set, { log: "Failed to fetch Unique Scores by Game:", fallback: "Failed to fetch Unique Scores by Game" }, async () => {
      const list = await ScoreDao.getUniqueScoresByGame(game, LIST_LIMIT);
      set((s) => ({ ...withList(s, game, list), error: null }));
    }),

  fetchScoresByGame: (game) =>
    storeAction(set, { log: "Failed to fetch All Scores by Game:", fallback: "Failed to fetch All Scores by Game" }, async () => {
      await syncGameScores(game, listAccess(game, set, get));
    }),

  showAnnouncedScore: async (score) => {
    const game = String(score.game);
    // Not a read: the store's error, if any, stays until a read succeeds.
    const access = {
      current: () => get().gameScores[game],
      commit: (list: Score[]) => set((s) => withList(s, game, list)),
    };
    await showSavedScore(game, access, score).catch((error: unknown) => console.warn("Failed to show an announced score:", error));
  },

  createScore: (record) =>
    storeAction(set, { log: "Failed to create Score:", fallback: "Failed to create Score", passOn: true }, async () => {
      const score = await ScoreDao.addScore(record);
      const game = String(score.game);
      // Computed from the current state: several saves run at once and each keeps its score.
      const withScore = (s: ScoreStore) => ({ scores: withCreated(s.scores, score) });
      try {
        await syncGameScores(game, listAccess(game, set, get, withScore));
      } catch (error) {
        // The row is saved: told otherwise, the operator would enter it again. The game's list
        // shows it where it can and catches up at its next read.
        console.warn("Failed to reload Scores by Game after saving a score:", error);
        set(withScore);
        await get().showAnnouncedScore(score);
      }
      announce(score);
      return score;
    }),

  deleteScoresByUnitId: (unitId, game) =>
    storeAction(set, { log: "Failed to delete scores by unit_id:", fallback: "Failed to delete scores", passOn: true }, async () => {
      const deleted = await ScoreDao.deleteScoresByUnitId(unitId, game);
      await syncGameScores(game, listAccess(game, set, get), deleted);
    }),
}));
