// Seeds the test bridge's database and the page's stores with one game and its people.
import { cleanup } from "@testing-library/react";
import { afterEach, beforeEach, vi } from "vitest";
import {
  clearGamesCache,
  useExperienceStore,
  useGameStore,
  usePlayerStore,
  useRosterStore,
  useScoreStore,
  type Game,
  type GameData,
} from "../../../../web/data";
import { quietConsole } from "../../support/console";
import { installTestBridge, type BridgeOptions, type TestBridge } from "../../support/sqlBridge";

export const GAME = "4242";
export const POINTS = 111;
export const FLAGS = 222;

export const baseData = (extra: Partial<GameData> = {}): GameData => ({
  theme: "default",
  mechanics: {
    units: [
      { id: POINTS, name: "points", type: "score" },
      { id: FLAGS, name: "flags", type: "flag" },
    ],
  },
  displays: [{ title: "Pinball Wizards", rows: 5, category: "table" }],
  ...extra,
});

export function seedGame(bridge: TestBridge, data: GameData, { snowflake = GAME, roster = null as string | null } = {}) {
  bridge.sqlite
    .prepare("INSERT INTO games (snowflake, name, description, data, roster) VALUES (?, ?, '', ?, ?)")
    .run(snowflake, `Game ${snowflake}`, JSON.stringify(data), roster);
}

export function seedPlayer(bridge: TestBridge, snowflake: string, name: string, data: object = {}) {
  bridge.sqlite.prepare("INSERT INTO players (snowflake, name, data) VALUES (?, ?, ?)").run(snowflake, name, JSON.stringify(data));
}

export function seedRoster(bridge: TestBridge, snowflake: string, allow: string[]) {
  bridge.sqlite
    .prepare("INSERT INTO rosters (snowflake, name, description, allow, deny, opt_in, opt_out) VALUES (?, 'R', '', ?, '[]', '[]', '[]')")
    .run(snowflake, JSON.stringify(allow));
}

let minute = 0;
/** One score, created a minute after the one before. */
export function seedScore(bridge: TestBridge, player: string, unit: number, datum: number, game = GAME) {
  minute++;
  const at = `2025-03-01 ${String(10 + Math.floor(minute / 60)).padStart(2, "0")}:${String(minute % 60).padStart(2, "0")}:00`;
  bridge.sqlite
    .prepare("INSERT INTO scores (snowflake, player, game, unit_id, unit_type, datum, created_at) VALUES (?, ?, ?, ?, 'score', ?, ?)")
    .run(String(100000 + minute), player, game, unit, datum, at);
}

const initialExperience = useExperienceStore.getState().experience;

/** Empties every store, then loads games, players and rosters from the bridge. */
export async function loadStores() {
  clearGamesCache();
  useExperienceStore.setState({ experience: { ...initialExperience, selected: {} } });
  useScoreStore.setState({ gameScores: {}, scores: [], error: null, loading: false });
  await useGameStore.getState().fetchGames();
  await usePlayerStore.getState().fetchPlayers();
  await useRosterStore.getState().fetchRosters();
}

export function resetStores() {
  useGameStore.setState({ games: [], error: null, loading: false });
  usePlayerStore.setState({ players: [], error: null, loading: false });
  useRosterStore.setState({ rosters: [], error: null, loading: false });
  useScoreStore.setState({ gameScores: {}, scores: [], error: null, loading: false });
}

/** A game record as the store holds it, for tests that set the store directly. */
export const gameRecord = (data: GameData, snowflake = GAME, id = 1): Game => ({
  id,
  snowflake,
  name: `game ${snowflake}`,
  description: null,
  data,
  roster: null,
  created_at: null,
  updated_at: null,
});

/**
 * A fresh test bridge and quiet console for every test of the file, and empty stores after
 * it; answers a getter for the current bridge.
 */
export function withTestBridge(options: BridgeOptions = {}): () => TestBridge {
  let bridge: TestBridge;
  beforeEach(() => {
    quietConsole();
    clearGamesCache();
    bridge = installTestBridge(options);
  });
  afterEach(() => {
    cleanup();
    bridge.uninstall();
    resetStores();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });
  return () => bridge;
}

/** The same for tests that draw display cards: their score reloads still under way finish
 * against the bridge before it goes (this hook runs before the one above). */
export function withCardTestBridge(options: BridgeOptions = {}): () => TestBridge {
  const bridge = withTestBridge(options);
  afterEach(async () => {
    cleanup();
    await new Promise((r) => setTimeout(r, 50));
  });
  return bridge;
}
