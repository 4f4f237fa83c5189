import { useEffect, useRef, useState } from "react";
import { useGameStore, usePlayerStore, useRosterStore, useScoreStore, type ScoreUpdatedEvent } from "../../data";
import { listen } from "../../shell/ipc";
import { DisplaySlide } from "./DisplaySlide";
import { DisplayTable } from "./DisplayTable";
import { createPlayerRefresh, knowsPlayer, PlayerRefreshContext, readPlayersAgain, type PlayerRefresh } from "./playerRefresh";
import { displayAt } from "./ranking";
import { ThemeLoader } from "./ThemeLoader";

export interface DisplayTableWrapperProps {
  /** The game's snowflake; none shows "Table not found" once loaded. */
  game?: string;
  displayIndex: number;
  /** Seconds between the table's score reloads. */
  fetchIntervalSeconds?: number;
}

/** A reload this long after another window's "score-updated" of the shown game. */
export const SCORE_EVENT_DELAY_MS = 50;

/** The category of the display at `displayIndex`; "table" when anything is missing. */
function useDisplayCategory(game: string | undefined, displayIndex: number): string {
  return useGameStore((s) => {
    const record = game === undefined ? undefined : s.games.find((g) => g.snowflake === game);
    const display = displayAt(record?.data?.displays, Number.isNaN(displayIndex) ? 0 : displayIndex);
    return display?.category ?? "table";
  });
}

// The stores' actions keep a failure as their error instead of throwing it: read them after.
function firstStoreError(withScores: boolean): string | null {
  const errors = [usePlayerStore.getState().error, useGameStore.getState().error, useRosterStore.getState().error];
  if (withScores) errors.push(useScoreStore.getState().error);
  return errors.find((e) => e !== null) ?? null;
}

function useStoresLoaded(game: string | undefined, players: PlayerRefresh) {
  const [state, setState] = useState<{ loading: boolean; error: string | null }>({ loading: true, error: null });
  useEffect(() => {
    let live = true;
    const playersRead = usePlayerStore.getState().fetchPlayers();
    players.during(playersRead);
    const loads: Promise<unknown>[] = [playersRead, useGameStore.getState().fetchGames(), useRosterStore.getState().fetchRosters()];
    if (game) loads.push(useScoreStore.getState().fetchScoresByGame(game));
    void Promise.all(loads)
      .then(() => firstStoreError(Boolean(game)))
      .catch((failure: unknown) => (failure instanceof Error && failure.message ? failure.message : "Failed to load data"))
      .then((error) => {
        if (!live) return;
        if (error !== null) console.error("DisplayTableWrapper: Store loading failed:", error);
        setState({ loading: false, error });
      });
    return () => {
      live = false;
    };
  }, [game, players]);
  return state;
}

/**
 * Shows each score another window announces for the game at once, and reloads the game's scores
 * shortly after, which confirms it (or corrects the list, whatever else changed). A score of a
 * player the window does not know waits for the players to be read again, so that it comes with
 * the player's name.
 */
function useScoreEvents(game: string | undefined, players: PlayerRefresh) {
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | undefined;
    const pending = timers.current;
    listen<ScoreUpdatedEvent>("score-updated", ({ payload }) => {
      if (!live || !payload || payload.sourceWindowId === window.__plexadromeWindowId || payload.gameId !== game) return;
      const score = payload.score;
      const player = typeof score?.player === "string" ? score.player : undefined;
      const ready = player !== undefined ? players.ask([player]) : Promise.resolve();
      if (score) void ready.then(() => (live ? useScoreStore.getState().showAnnouncedScore(score) : undefined));
      const timer = setTimeout(() => {
        pending.delete(timer);
        if (game) void ready.then(() => (live ? useScoreStore.getState().fetchScoresByGame(game) : undefined));
      }, SCORE_EVENT_DELAY_MS);
      pending.add(timer);
    }).then(
      (stop) => {
        // Set up after the wrapper went away (or changed game): take it down at once.
        if (live) unlisten = stop;
        else stop();
      },
      (failure: unknown) => console.warn("DisplayTableWrapper: Failed to set up event listener:", failure),
    );
    return () => {
      live = false;
      unlisten?.();
      for (const t of pending) clearTimeout(t);
      pending.clear();
    };
  }, [game, players]);
}

function Notice({ heading, lines, tone }: { heading: string; lines: string[]; tone: "error" | "info" }) {
  return (
    <div className="flex min-h-[200px] flex-col items-center justify-center gap-2 text-center">
      <div className={`text-2xl font-semibold ${tone === "error" ? "text-red-300" : "text-white"}`}>{heading}</div>
      {lines.map((line) => (
        <div key={line} className="text-sm text-gray-400">
          {line}
        </div>
      ))}
    </div>
  );
}

/** What a display window shows: the game's theme with the table or the slide of the display. */
export function DisplayTableWrapper({ game, displayIndex, fetchIntervalSeconds = 10 }: DisplayTableWrapperProps) {
  // One per window: its players are read one read at a time.
  const [players] = useState(() => createPlayerRefresh(readPlayersAgain, knowsPlayer));
  const { loading, error } = useStoresLoaded(game, players);
  useScoreEvents(game, players);
  const category = useDisplayCategory(game, displayIndex);

  if (error !== null) return <Notice tone="error" heading="Error Loading Data" lines={[error]} />;
  if (loading) {
    return <Notice tone="info" heading="Loading Game Data..." lines={[game ? `Game: ${game}` : "No game specified", "Initializing stores..."]} />;
  }
  return (
    <PlayerRefreshContext.Provider value={players}>
      <ThemeLoader game={game} />
      {category === "table" && <DisplayTable game={game} isFullScreen displayIndex={displayIndex} fetchIntervalSeconds={fetchIntervalSeconds} />}
      {category === "slide" && <DisplaySlide game={game} isFullScreen displayIndex={displayIndex} />}
    </PlayerRefreshContext.Provider>
  );
}

export default DisplayTableWrapper;
