import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { listen } from "../../../web/shell/ipc";
import { LIST_LIMIT, useScoreStore, type ScoreUpdatedEvent } from "../../../web/data";
import { quietConsole, type ConsoleSpies } from "../support/console";
import { installTestBridge, type TestBridge } from "../support/sqlBridge";

let bridge: TestBridge;
let out: ConsoleSpies;
const scores = () => useScoreStore.getState();
const record = { game: "g1", player: "p1", unit_id: 5, unit_type: "score", datum: 12 };
const settle = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  out = quietConsole();
  bridge = installTestBridge();
  useScoreStore.setState(useScoreStore.getInitialState(), true);
  delete window.__plexadromeWindowId;
});
afterEach(() => bridge.uninstall());

function seedScores(game: string, count: number) {
  const insert = bridge.sqlite.prepare(
    `insert into scores (snowflake, player, game, unit_id, unit_type, datum, created_at) values (?, 'p', ?, 1, 'score', ?, ?)`,
  );
  bridge.sqlite.transaction(() => {
    for (let i = 0; i < count; i++) {
      const at = new Date(Date.UTC(2025, 0, 1) + i * 1000).toISOString().slice(0, 19).replace("T", " ");
      insert.run(`seed-${i}`, game, i, at);
    }
  })();
}

describe("createScore", () => {
  test("saves, reloads the game and emits score-updated with the window id", async () => {
    const saved = await scores().createScore(record);
    expect(saved).toEqual({
      id: 1,
      snowflake: expect.any(String),
      player: "p1",
      game: "g1",
      unit_id: 5,
      unit_type: "score",
      datum: 12,
      created_at: expect.any(String),
      updated_at: expect.any(String),
    });
    expect(scores()).toMatchObject({ scores: [saved], gameScores: { g1: [saved] }, loading: false, error: null });
    expect(scores().lastUpdated).toBeGreaterThan(0);
    await settle();
    const windowId = window.__plexadromeWindowId!;
    expect(windowId).toMatch(/^\d+-0(\.\d+)?$/);
    expect(bridge.emitted).toEqual([{ event: "score-updated", payload: { score: saved, gameId: "g1", sourceWindowId: windowId } }]);
  });

  test("the window id is made once and kept", async () => {
    await scores().createScore(record);
    const first = window.__plexadromeWindowId;
    await scores().createScore(record);
    await settle();
    expect(bridge.emitted.map((e) => (e.payload as ScoreUpdatedEvent).sourceWindowId)).toEqual([first, first]);
  });

  test("the sender's own window receives its event", async () => {
    const received: ScoreUpdatedEvent[] = [];
    const unlisten = await listen<ScoreUpdatedEvent>("score-updated", (e) => received.push(e.payload));
    const saved = await scores().createScore(record);
    await settle();
    unlisten();
    expect(received).toEqual([{ score: saved, gameId: "g1", sourceWindowId: window.__plexadromeWindowId }]);
  });

  test("does not wait for the emit", async () => {
    bridge.handle("plugin:event|emit", () => new Promise(() => {}));
    const saved = await scores().createScore(record);
    expect(saved.game).toBe("g1");
    expect(bridge.calls.map((c) => c.cmd)).toContain("plugin:event|emit");
    expect(scores().loading).toBe(false);
  });

  test("a failed emit only warns", async () => {
    bridge.failOn("plugin:event|emit", "no listeners allowed");
    const saved = await scores().createScore(record);
    await settle();
    expect(saved.id).toBe(1);
    expect(scores().error).toBeNull();
    expect(out.warn).toHaveBeenCalledWith("Failed to emit score-updated event:", "no listeners allowed");
    expect(out.error).not.toHaveBeenCalled();
  });

  test("a failed reload still answers the stored score and announces it: the row is saved", async () => {
    bridge.failOn("plugin:sql|select", "gone", { when: (a) => String(a.query).includes(`order by "scores"."created_at"`) });
    const saved = await scores().createScore(record);
    await settle();
    expect(bridge.sqlite.prepare("select count(*) as n from scores").get()).toEqual({ n: 1 });
    expect(bridge.emitted.map((e) => (e.payload as ScoreUpdatedEvent).score)).toEqual([saved]);
    expect(scores()).toMatchObject({ scores: [saved], gameScores: {}, error: null, loading: false });
    expect(out.warn).toHaveBeenCalledWith("Failed to reload Scores by Game after saving a score:", "gone");
    expect(out.error).not.toHaveBeenCalledWith("Failed to create Score:", expect.anything());
  });

  test("a failed insert shows the data access object's message", async () => {
    bridge.failOn("plugin:sql|execute", "locked");
    const failure = await scores()
      .createScore(record)
      .catch((e) => e);
    expect(failure).toEqual(new Error("Failed to process Score"));
    expect(scores().error).toBe("Failed to process Score");
  });

  test("saves made at once all land in scores, and the game's entry holds every row", async () => {
    const saved = await Promise.all([1, 2, 3].map((datum) => scores().createScore({ ...record, datum })));
    expect(
      scores()
        .scores.map((s) => s.datum)
        .sort(),
    ).toEqual([1, 2, 3]);
    expect(
      scores()
        .gameScores.g1.map((s) => s.id)
        .sort(),
    ).toEqual(saved.map((s) => s.id).sort());
    await settle();
    expect(bridge.emitted).toHaveLength(3);
  });

  test("a score without a game is stored and announced under BAD_GAME", async () => {
    const saved = await scores().createScore({ datum: 1 });
    await settle();
    expect(scores().gameScores).toEqual({ BAD_GAME: [saved] });
    expect((bridge.emitted[0].payload as ScoreUpdatedEvent).gameId).toBe("BAD_GAME");
  });
});

describe("a game's score lists keep newer scores past the list limit", () => {
  const lastRead = () => bridge.statements.filter((s) => s.query.includes(`order by "scores"."created_at"`)).at(-1)!;

  test("fetchScoresByGame reads every row, oldest first, without a limit", async () => {
    seedScores("big", LIST_LIMIT + 5);
    await scores().fetchScoresByGame("big");
    const list = scores().gameScores.big;
    expect(list).toHaveLength(LIST_LIMIT + 5);
    expect(list.at(-1)!.snowflake).toBe(`seed-${LIST_LIMIT + 4}`);
    expect(lastRead().query).not.toMatch(/limit/);
    expect(lastRead().values).toEqual(["big"]);
  });

  test("createScore's reload holds the score just saved", async () => {
    seedScores("g1", LIST_LIMIT);
    vi.useFakeTimers({ toFake: ["Date"], now: Date.UTC(2030, 0, 1) });
    try {
      const saved = await scores().createScore(record);
      expect(scores().gameScores.g1).toHaveLength(LIST_LIMIT + 1);
      expect(scores().gameScores.g1.at(-1)!.id).toBe(saved.id);
    } finally {
      vi.useRealTimers();
    }
  });

  test("deleteScoresByUnitId reloads the whole list", async () => {
    seedScores("g1", LIST_LIMIT + 2);
    bridge.sqlite.exec(`insert into scores (snowflake, player, game, unit_id, unit_type, datum) values ('x', 'p', 'g1', 9, 'flag', 1)`);
    await scores().deleteScoresByUnitId(9, "g1");
    expect(scores().gameScores.g1).toHaveLength(LIST_LIMIT + 2);
    expect(scores().scores).toEqual([]);
    expect(out.log).toHaveBeenCalledWith("Deleted 1 scores for unit_id 9");
  });

  test("fetchUniqueScoresByGame keeps its per-player limit", async () => {
    await scores().fetchUniqueScoresByGame("g1");
    expect(bridge.statements.at(-1)!.values).toEqual(["g1", LIST_LIMIT]);
  });
});
