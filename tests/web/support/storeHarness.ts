// Real stores over a real SQLite database for the screen and form tests.
import { cleanup } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, vi } from "vitest";
import { clearGamesCache, copyOf, defaultExperience, useExperienceStore, useGameStore, usePlayerStore, useRosterStore } from "../../../web/data";
import { quietConsole, type ConsoleSpies } from "./console";
import { installDomShims } from "./dom";
import { installTestBridge, type TestBridge } from "./sqlBridge";

export const harness = {} as { bridge: TestBridge; out: ConsoleSpies };

export function installStoreHarness() {
  beforeAll(installDomShims);
  beforeEach(() => {
    harness.out = quietConsole();
    harness.bridge = installTestBridge();
    clearGamesCache();
    useGameStore.setState({ games: [], loading: false, error: null });
    usePlayerStore.setState({ players: [], loading: false, error: null });
    useRosterStore.setState({ rosters: [], loading: false, error: null });
    useExperienceStore.setState({ experience: copyOf(defaultExperience) });
  });
  afterEach(() => {
    cleanup();
    harness.bridge.uninstall();
    vi.restoreAllMocks();
  });
}

export const experience = () => useExperienceStore.getState().experience;

/** One row of a table, JSON columns parsed. */
export function row(table: string, id: number): Record<string, unknown> | undefined {
  const r = harness.bridge.sqlite.prepare(`select * from ${table} where id = ?`).get(id) as Record<string, unknown> | undefined;
  if (!r) return undefined;
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(r)) {
    const value = typeof v === "bigint" ? Number(v) : v;
    out[k] = ["data", "allow", "deny", "opt_in", "opt_out"].includes(k) && typeof value === "string" ? JSON.parse(value) : value;
  }
  return out;
}

export function count(table: string): number {
  return Number((harness.bridge.sqlite.prepare(`select count(*) as n from ${table}`).get() as { n: bigint }).n);
}

export function seed(sql: string) {
  harness.bridge.sqlite.exec(sql);
}

export function seedPlayer(name: string, snowflake: string, data: object = {}) {
  harness.bridge.sqlite.prepare("INSERT INTO players (snowflake, name, data) VALUES (?, ?, ?)").run(snowflake, name, JSON.stringify(data));
}

/** Loads the lists and selects the first record of one kind, as a card press would. */
export async function select(kind: "game" | "player" | "roster", id = 1) {
  await useGameStore.getState().fetchGames();
  await usePlayerStore.getState().fetchPlayers();
  await useRosterStore.getState().fetchRosters();
  const list = kind === "game" ? useGameStore.getState().games : kind === "player" ? usePlayerStore.getState().players : useRosterStore.getState().rosters;
  const record = list.find((r) => r.id === id);
  if (!record) throw new Error(`no ${kind} ${id}`);
  useExperienceStore.getState().setExpSelected({ [kind]: record } as never);
  return record;
}
