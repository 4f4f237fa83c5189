// A display window reads its players when it opens; a player registered later (a walk-up
// entrant) would show as "[Deleted Player]" beside the score. The window reads its players again
// when it meets an id it does not know: once per id, so a player that is really gone costs one
// read, and one read at a time, however many scores arrive together.
import { createContext } from "react";
import { usePlayerStore } from "../../data";

export interface PlayerRefresh {
  /** Asks for the players of these ids; settles once a read that covers them has finished. */
  ask(ids: Iterable<string>): Promise<void>;
  /** A read of the players started elsewhere (the window's first): asks wait for it. */
  during(read: Promise<unknown>): void;
}

/** Where a table reports the ids its rows do not know; none outside a display window. */
export const PlayerRefreshContext = createContext<PlayerRefresh | undefined>(undefined);

/**
 * One read at a time, each unknown id asked once. Ids asked while a read runs get one read after
 * it, unless that read brought them all.
 */
export function createPlayerRefresh(read: () => Promise<void>, knows: (id: string) => boolean): PlayerRefresh {
  const asked = new Set<string>();
  const waiting = new Set<string>();
  let running: Promise<void> | undefined;
  let queued: Promise<void> | undefined;
  const track = (work: Promise<unknown>): Promise<void> => {
    const done: Promise<void> = work.then(
      () => undefined,
      () => undefined,
    );
    const cleared = done.then(() => {
      if (running === cleared) running = undefined;
    });
    running = cleared;
    return cleared;
  };
  return {
    ask(ids) {
      let unknown = false;
      for (const id of ids) {
        if (knows(id)) continue;
        unknown = true;
        if (asked.has(id)) continue;
        asked.add(id);
        waiting.add(id);
      }
      if (!unknown) return Promise.resolve();
      if (waiting.size === 0) return queued ?? running ?? Promise.resolve();
      if (!running) {
        waiting.clear();
        return track(read());
      }
      queued ??= running.then(() => {
        queued = undefined;
        const needed = [...waiting].some((id) => !knows(id));
        waiting.clear();
        return needed ? track(read()) : undefined;
      });
      return queued;
    },
    during(work) {
      if (!running) void track(work);
    },
  };
}

/** Reads the page's players again; a failed read keeps the names the page had. */
export async function readPlayersAgain(): Promise<void> {
  const before = usePlayerStore.getState().players;
  await usePlayerStore.getState().fetchPlayers();
  // The store empties its list on a failure: every name on the board would go with it.
  if (usePlayerStore.getState().error !== null) usePlayerStore.setState({ players: before });
}

/** Whether the page's player list holds this id. */
export const knowsPlayer = (id: string): boolean => usePlayerStore.getState().players.some((p) => p.snowflake === id);
