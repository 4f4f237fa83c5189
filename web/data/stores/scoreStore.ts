import { create } from "zustand";
import { emit } from "../../shell/ipc";
import { ScoreDao, type ScoreInput } from "../dao/scoreDao";
import type { Score, ScoreUpdatedEvent } from "../types";
import { errorText, LIST_LIMIT } from "./common";

export interface ScoreStore {
  scores: Score[];
  loading: boolean;
  error: string | null;
  /** Game snowflake to that game's score list. */
  gameScores: Record<string, Score[]>;
  /** Milliseconds since 1970 of the last change of gameScores. */
  lastUpdated: number;
  fetchScores(): Promise<void>;
  fetchScore(id: number): Promise<void>;
  fetchUniqueScoresByGame(game: string): Promise<void>;
  fetchScoresByGame(game: string): Promise<void>;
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

// A game's list holds every one of its rows, so that newer scores are never cut off.
const allScoresOf = (game: string) => ScoreDao.getAllScoresByGame(game);

export const useScoreStore = create<ScoreStore>()((set) => ({
  scores: [],
  loading: false,
  error: null,
  gameScores: {},
  lastUpdated: 0,

  fetchScores: async () => {
    set({ loading: true, error: null });
    try {
      const scores = await ScoreDao.getScores(LIST_LIMIT);
      set({ scores, error: null });
    } catch (error) {
      console.error("Failed to fetch Scores:", error);
      set({ error: errorText(error, "Failed to fetch Scores"), scores: [] });
    } finally {
      set({ loading: false });
    }
  },

  fetchScore: async (id) => {
    set({ loading: true, error: null });
    try {
      const scores = await ScoreDao.getScore(id);
      set({ scores, error: null });
    } catch (error) {
      console.error("Failed to fetch Score:", error);
      set({ error: errorText(error, "Failed to fetch Score") });
    } finally {
      set({ loading: false });
    }
  },

  fetchUniqueScoresByGame: async (game) => {
    set({ loading: true, error: null });
    try {
      const list = await ScoreDao.getUniqueScoresByGame(game, LIST_LIMIT);
      set((s) => ({ gameScores: { ...s.gameScores, [game]: list }, lastUpdated: Date.now(), error: null }));
    } catch (error) {
      console.error("Failed to fetch Unique Scores by Game:", error);
      set({ error: errorText(error, "Failed to fetch Unique Scores by Game") });
    } finally {
      set({ loading: false });
    }
  },

  fetchScoresByGame: async (game) => {
    set({ loading: true, error: null });
    try {
      const list = await allScoresOf(game);
      set((s) => ({ gameScores: { ...s.gameScores, [game]: list }, lastUpdated: Date.now(), error: null }));
    } catch (error) {
      console.error("Failed to fetch All Scores by Game:", error);
      set({ error: errorText(error, "Failed to fetch All Scores by Game") });
    } finally {
      set({ loading: false });
    }
  },

  createScore: async (record) => {
    set({ loading: true, error: null });
    try {
      const score = await ScoreDao.addScore(record);
      const game = String(score.game);
      const list = await allScoresOf(game);
      // Computed from the current state: several saves run at once and each keeps its score.
      set((s) => ({
        scores: [...s.scores, score],
        gameScores: { ...s.gameScores, [game]: list },
        lastUpdated: Date.now(),
        error: null,
      }));
      announce(score);
      return score;
    } catch (error) {
      console.error("Failed to create Score:", error);
      set({ error: errorText(error, "Failed to create Score") });
      throw error;
    } finally {
      set({ loading: false });
    }
  },

  deleteScoresByUnitId: async (unitId, game) => {
    set({ loading: true, error: null });
    try {
      await ScoreDao.deleteScoresByUnitId(unitId, game);
      const list = await allScoresOf(game);
      set((s) => ({ gameScores: { ...s.gameScores, [game]: list }, lastUpdated: Date.now(), error: null }));
    } catch (error) {
      console.error("Failed to delete scores by unit_id:", error);
      set({ error: errorText(error, "Failed to delete scores") });
      throw error;
    } finally {
      set({ loading: false });
    }
  },
}));
