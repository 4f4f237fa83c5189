// A game's kept list against a full read of the file, over seeded random runs of writes from two
// pages and from another program, with concurrent actions, failed reads and schema changes.
import Database from "better-sqlite3";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { quietConsole } from "../support/console";
import { installTestBridge, type TestBridge } from "../support/sqlBridge";
import type { Score } from "../../../web/data";
import { mergeNewer } from "../../../web/data/stores/gameScoreLists";
import { random } from "../support/random";

type DataLayer = typeof import("../../../web/data");

let bridge: TestBridge;
beforeEach(() => {
  quietConsole();
  bridge = installTestBridge();
});
afterEach(() => bridge.uninstall());

/** A page of its own: a fresh copy of the data layer with its own stores and module state. */
async function openPage(): Promise<DataLayer> {
  vi.resetModules();
  return import("../../../web/data");
}

const FULL_READ =
  'select "id", "snowflake", "player", "game", "unit_id", "unit_type", "datum", "created_at", "updated_at" from "scores" where "scores"."game" = ? order by "scores"."created_at" asc';
const fileList = (game: string) =>
  (bridge.sqlite.prepare(FULL_READ).all(game) as Score[]).map((row) => ({
    ...row,
    created_at: Buffer.isBuffer(row.created_at) ? (Array.from(row.created_at) as never) : row.created_at,
  }));
const listOf = (page: DataLayer, game: string) => page.useScoreStore.getState().gameScores[game];

const GAMES = ["g1", "g2", "g3"];
const UNITS = [11, 12, 13];
const PLAYERS = ["p1", "p2", "p3", "p4"];
// Times another program may write: same second as others, far past, far future, no time at all,
// texts the page cannot order by itself (a surrogate pair, a stray byte), a blob.
const OTHER_TIMES: unknown[] = [
  "2020-01-01 00:00:00",
  "2020-01-01 00:00:00",
  "2099-12-31 23:59:59",
  null,
  "2025-06-01 12:00:00",
  "2025-06-01 12:00:00Z",
  "zzz",
  "\u00e9t\u00e9",
  "\u{1F600}",
  Buffer.from([0xff, 0x00]),
];

interface Run {
  pages: DataLayer[];
  syncs: number;
  /** Per page and game: the list as a follower of its changes rebuilt it, and the version it saw. */
  mirrors: Map<string, { version: number; rows: Score[] }>;
  followed: number;
  /** Announcements of saved scores not yet delivered to the other page (events arrive late). */
  late: { page: DataLayer; score: Score }[];
}

function otherProgramWrites(rnd: ReturnType<typeof random>) {
  const db = bridge.sqlite;
  const ids = db.prepare("select id from scores").pluck().all() as number[];
  const game = rnd.pick(GAMES);
  const time = rnd.pick(OTHER_TIMES);
  const kind = rnd.below(6);
  switch (kind) {
    case 0:
      db.prepare("insert into scores (snowflake, player, game, unit_id, unit_type, datum, created_at) values (?, ?, ?, ?, 'score', ?, ?)").run(
        `o${rnd.below(1e9)}`,
        rnd.pick(PLAYERS),
        game,
        rnd.pick(UNITS),
        rnd.below(1000),
        time,
      );
      break;
    case 1: {
      // An explicit id below the newest, where one is free.
      const free = ids.length ? Math.max(...ids) - 1 : 0;
      if (free > 0 && !ids.includes(free)) {
        db.prepare("insert into scores (id, snowflake, player, game, unit_id, unit_type, datum) values (?, 'low', 'p1', ?, 11, 'score', 5)").run(free, game);
      }
      break;
    }
    case 2:
      if (ids.length)
        db.prepare("update scores set datum = ?, created_at = coalesce(?, created_at) where id = ?").run(
          rnd.below(1000),
          rnd.chance(0.5) ? time : null,
          rnd.pick(ids),
        );
      break;
    case 3:
      if (ids.length) db.prepare("delete from scores where id = ?").run(rnd.pick(ids));
      break;
    case 4:
      // REPLACE deletes the old row without a delete trigger and inserts one under its id.
      if (ids.length)
        db.prepare("insert or replace into scores (id, snowflake, player, game, unit_id, unit_type, datum) values (?, 'rep', 'p2', ?, 12, 'score', 7)").run(
          rnd.pick(ids),
          game,
        );
      break;
    default:
      if (rnd.chance(0.5)) db.exec("create index if not exists other_by_player on scores (player)");
      else db.exec("drop index if exists other_by_player; drop trigger if exists _score_changes_update");
  }
}

async function pageAction(run: Run, rnd: ReturnType<typeof random>) {
  const page = rnd.pick(run.pages);
  const store = page.useScoreStore.getState();
  const game = rnd.pick(GAMES);
  const kind = rnd.below(6);
  switch (kind) {
    case 0:
    case 1: {
      // A delete of the same unit in the same burst may take the row before its read-back.
      const saved = await store
        .createScore({ game, player: rnd.pick(PLAYERS), unit_id: rnd.pick(UNITS), unit_type: "score", datum: rnd.below(1000) })
        .catch((e) => void expect(String(e)).toMatch(/no result returned/));
      const other = run.pages.find((p) => p !== page);
      // The other page hears of it at once, later (after other writes), twice, or never.
      if (saved && other && rnd.chance(0.8)) {
        if (rnd.chance(0.5)) await other.useScoreStore.getState().showAnnouncedScore(saved);
        else run.late.push({ page: other, score: saved });
        if (rnd.chance(0.1)) run.late.push({ page: other, score: saved });
      }
      break;
    }
    case 2:
      await store.deleteScoresByUnitId(rnd.pick(UNITS), game);
      break;
    case 3: {
      const row = bridge.sqlite.prepare("select * from scores where game = ? order by random() limit 1").get(game) as Score | undefined;
      if (row) {
        await page.ScoreDao.updateScore({
          ...row,
          datum: rnd.below(1000),
          player: rnd.pick(PLAYERS),
          game: rnd.chance(0.2) ? rnd.pick(GAMES) : row.game,
        }).catch((e) => expect(String(e)).toMatch(/Failed to process Score/));
      }
      break;
    }
    case 4:
      if (run.late.length && rnd.chance(0.5)) {
        const { page: to, score } = run.late.splice(rnd.below(run.late.length), 1)[0];
        await to.useScoreStore.getState().showAnnouncedScore(score);
        break;
      }
      await store.fetchUniqueScoresByGame(game);
      break;
    default:
      run.syncs++;
      await store.fetchScoresByGame(game);
  }
}

/**
 * Brings the page's mirror of the game's list up by the changes the list says it went through
 * (or copies the list when it cannot tell), and checks that the mirror holds the very rows.
 */
function follow(run: Run, index: number, page: DataLayer, game: string) {
  const list = listOf(page, game);
  if (!list) return;
  const key = `${index}:${game}`;
  const mirror = run.mirrors.get(key);
  const changes = mirror ? page.changesSince(list, mirror.version) : null;
  let rows: Score[];
  if (mirror && changes) {
    rows = mirror.rows;
    for (const change of changes) {
      if (change.kind === "appended") rows.push(...change.rows);
      else {
        const gone = new Set(change.rows);
        rows = rows.filter((r) => !gone.has(r));
      }
    }
    if (changes.length > 0) run.followed++;
  } else rows = list.slice();
  expect(rows.length, `mirror of ${key}`).toBe(list.length);
  expect(
    rows.every((r, i) => r === list[i]),
    `mirror of ${key}`,
  ).toBe(true);
  expect(page.useScoreStore.getState().gameVersions[game]).toBe(page.versionOf(list));
  run.mirrors.set(key, { version: page.versionOf(list), rows });
}

// Runs a seeded sequence; after every quiet point each page's list of the game it reads equals
// the file's, row for row and in order.
async function randomRun(seed: number, steps: number) {
  const rnd = random(seed);
  const run: Run = { pages: [await openPage(), await openPage()], syncs: 0, late: [], mirrors: new Map(), followed: 0 };
  for (let step = 0; step < steps; step++) {
    if (rnd.chance(0.15)) otherProgramWrites(rnd);
    // Several actions at once, as score entry and the display timers make them.
    const burst = rnd.chance(0.3) ? 1 + rnd.below(5) : 1;
    await Promise.all(Array.from({ length: burst }, () => pageAction(run, rnd)));
    const page = rnd.pick(run.pages);
    const game = rnd.pick(GAMES);
    if (rnd.chance(0.1)) {
      // A failed read leaves the list as it was.
      const before = listOf(page, game);
      let failing = true;
      bridge.failOn("plugin:sql|select", "busy", { times: Infinity, when: () => failing });
      await page.useScoreStore.getState().fetchScoresByGame(game);
      failing = false;
      expect(listOf(page, game)).toBe(before);
      expect(page.useScoreStore.getState().error).toBe("Failed to fetch All Scores by Game");
    }
    await page.useScoreStore.getState().fetchScoresByGame(game);
    expect(listOf(page, game), `seed ${seed}, step ${step}, ${game}`).toEqual(fileList(game));
    follow(run, run.pages.indexOf(page), page, game);
  }
  // Most changes were followed, not rebuilt.
  expect(run.followed).toBeGreaterThan(0);
  for (const page of run.pages) {
    for (const game of GAMES) {
      await page.useScoreStore.getState().fetchScoresByGame(game);
      expect(listOf(page, game)).toEqual(fileList(game));
    }
  }
}

// SCORE_SEEDS=1,2,3 replays chosen seeds (a failure names its seed and step).
describe("kept score lists equal full reads", () => {
  test.each((process.env.SCORE_SEEDS ?? "1,2,3,5,8,13,21,34").split(",").map(Number))("seed %i", (seed) => randomRun(seed, 120), 30000);
});

describe("what a sync reads", () => {
  const isFullRead = (query: string) => query === FULL_READ;
  async function twoPages() {
    const [writer, reader] = [await openPage(), await openPage()];
    await reader.useScoreStore.getState().fetchScoresByGame("g1");
    const mark = bridge.statements.length;
    return { writer, reader, since: () => bridge.statements.slice(mark) };
  }
  const add = (page: DataLayer, datum: number, unit = 11) =>
    page.useScoreStore.getState().createScore({ game: "g1", player: "p1", unit_id: unit, unit_type: "score", datum });

  test("nothing changed: one statement, and the same list, so nothing redraws", async () => {
    const { reader, since } = await twoPages();
    const before = listOf(reader, "g1");
    await reader.useScoreStore.getState().fetchScoresByGame("g1");
    expect(since()).toHaveLength(1);
    expect(listOf(reader, "g1")).toBe(before);
  });

  test("rows another page saved are read alone and appended to the very list, which says so", async () => {
    const { writer, reader, since } = await twoPages();
    const before = listOf(reader, "g1");
    const version = reader.versionOf(before);
    const saved = [await add(writer, 1), await add(writer, 2)];
    const mark = since().length;
    await reader.useScoreStore.getState().fetchScoresByGame("g1");
    const read = since().slice(mark);
    expect(read).toHaveLength(1);
    expect(read[0].values).toEqual(["g1", 0]);
    expect(listOf(reader, "g1")).toBe(before);
    expect(before).toEqual(saved);
    expect(reader.useScoreStore.getState().gameVersions.g1).not.toBe(version);
    expect(reader.changesSince(before, version)).toEqual([{ kind: "appended", rows: saved }]);
  });

  test("a score another page announces shows at once where a full read puts it, and the next sync reads it again, not the list", async () => {
    const { writer, reader, since } = await twoPages();
    const saved = await add(writer, 7);
    const mark = since().length;
    await reader.useScoreStore.getState().showAnnouncedScore(saved);
    expect(since()).toHaveLength(mark);
    expect(listOf(reader, "g1")).toEqual([saved]);
    // Told twice, or of a row it already holds: nothing changes.
    const shown = listOf(reader, "g1");
    await reader.useScoreStore.getState().showAnnouncedScore(saved);
    expect(listOf(reader, "g1")).toBe(shown);
    // The read confirms the row: the list and its version stay as they were.
    const version = reader.versionOf(shown);
    await reader.useScoreStore.getState().fetchScoresByGame("g1");
    const read = since().slice(mark);
    expect(read).toHaveLength(1);
    expect(read.some((s) => isFullRead(s.query))).toBe(false);
    expect(listOf(reader, "g1")).toEqual(fileList("g1"));
    expect(listOf(reader, "g1")).toBe(shown);
    expect(reader.versionOf(shown)).toBe(version);
    await reader.useScoreStore.getState().showAnnouncedScore(saved);
    expect(listOf(reader, "g1")).toEqual(fileList("g1"));
  });

  test("an announced score is not shown where no list is kept, nor for another game", async () => {
    const { writer, reader } = await twoPages();
    const saved = await add(writer, 3);
    await reader.useScoreStore.getState().showAnnouncedScore({ ...saved, game: "g2" });
    expect(listOf(reader, "g2")).toBeUndefined();
    const fresh = await openPage();
    await fresh.useScoreStore.getState().showAnnouncedScore(saved);
    expect(listOf(fresh, "g1")).toBeUndefined();
  });

  test("a page's own delete by unit needs no read of ids; another page's reads ids, not rows", async () => {
    const { writer, reader, since } = await twoPages();
    for (const [datum, unit] of [
      [1, 11],
      [2, 12],
      [3, 11],
    ])
      await add(writer, datum, unit);
    await reader.useScoreStore.getState().fetchScoresByGame("g1");
    const mark = since().length;
    await writer.useScoreStore.getState().deleteScoresByUnitId(11, "g1");
    expect(
      since()
        .slice(mark)
        .map((s) => s.query.includes("json_group_array")),
    ).toEqual([false, false]);
    await reader.useScoreStore.getState().fetchScoresByGame("g1");
    const read = since().slice(mark + 2);
    expect(read.map((s) => s.query.includes("json_group_array"))).toEqual([false, true]);
    expect(read.some((s) => isFullRead(s.query))).toBe(false);
    for (const page of [writer, reader]) expect(listOf(page, "g1").map((s) => s.datum)).toEqual([2]);
  });

  test("an update of a held row, or a list put there by another action, takes a full read", async () => {
    const { writer, reader, since } = await twoPages();
    const saved = await add(writer, 1);
    await reader.useScoreStore.getState().fetchScoresByGame("g1");
    await writer.ScoreDao.updateScore({ ...saved, datum: 9 });
    const fullReads = () => since().filter((s) => isFullRead(s.query)).length;
    const before = fullReads();
    await reader.useScoreStore.getState().fetchScoresByGame("g1");
    expect(fullReads()).toBe(before + 1);
    expect(listOf(reader, "g1").map((s) => s.datum)).toEqual([9]);
    await reader.useScoreStore.getState().fetchUniqueScoresByGame("g1");
    await reader.useScoreStore.getState().fetchScoresByGame("g1");
    expect(fullReads()).toBe(before + 2);
  });

  test("without the counts (they cannot be made) every sync is a full read, and says why once per read", async () => {
    const page = await openPage();
    bridge.failOn("plugin:sql|execute", "attempt to write a readonly database", { times: Infinity, when: (a) => /^CREATE/.test(String(a.query)) });
    bridge.sqlite.exec(`insert into scores (snowflake, player, game, unit_id, unit_type, datum) values ('a', 'p', 'g1', 1, 'score', 5)`);
    for (let i = 0; i < 2; i++) await page.useScoreStore.getState().fetchScoresByGame("g1");
    expect(listOf(page, "g1").map((s) => s.snowflake)).toEqual(["a"]);
    expect(bridge.statements.filter((s) => isFullRead(s.query))).toHaveLength(2);
    expect(page.useScoreStore.getState().error).toBeNull();
    expect(console.warn).toHaveBeenCalledWith("Score change counts unavailable, reading the score list in full:", "attempt to write a readonly database");
  });
});

describe("placing newer rows where a full read puts them", () => {
  const at = (id: number, created_at: unknown) => ({ id, created_at }) as Score;
  const ids = (list: Score[] | null) => list && list.map((s) => s.id);
  test.each([
    ["after the newest", [at(1, "2025-01-01 10:00:00")], [at(2, "2025-01-01 10:00:01")], [1, 2]],
    ["same second: after the held row", [at(1, "2025-01-01 10:00:00")], [at(2, "2025-01-01 10:00:00")], [1, 2]],
    ["older: between held rows", [at(1, "2025-01-01"), at(3, "2025-03-01")], [at(4, "2025-02-01"), at(5, "2025-04-01")], [1, 4, 3, 5]],
    ["no time sorts first", [at(1, null), at(2, "a")], [at(3, null)], [1, 3, 2]],
    ["upper case before lower case, as bytes", [at(1, "B"), at(2, "a")], [at(3, "C")], [1, 3, 2]],
    ["a text whose UTF-16 order differs from UTF-8", [at(1, "\uFFFF")], [at(2, "\u{1F600}")], null],
    ["a blob", [at(1, "x")], [at(2, [1, 2])], null],
    ["into an empty list", [], [at(1, "\u{1F600}")], [1]],
  ])("%s", (_name, held, newer, expected) => {
    expect(ids(mergeNewer(held, newer))).toEqual(expected);
  });
  test("nothing newer keeps the very list", () => {
    const held = [at(1, "x")];
    expect(mergeNewer(held, [])).toBe(held);
  });
});

describe("the change counts the file keeps", () => {
  const counts = () =>
    Object.fromEntries(
      (
        bridge.sqlite.prepare("select game, inserted, deleted, updated from _score_changes order by game").all() as {
          game: string;
          inserted: number;
          deleted: number;
          updated: number;
        }[]
      ).map((r) => [r.game, [r.inserted, r.deleted, r.updated]]),
    );
  const insert = (id: number, game: string) =>
    `insert into scores (id, snowflake, player, game, unit_id, unit_type, datum) values (${id}, 's${id}', 'p', '${game}', 1, 'score', 1)`;
  // Rows 1 (g1) and 2 (g2) are written before the counts exist, as on a file from before them.
  test.each([
    ["an insert", insert(3, "g1"), { g1: [1, 0, 0] }],
    ["a delete", "delete from scores where id = 1", { g1: [0, 1, 0] }],
    ["an update", "update scores set datum = 5 where id = 1", { g1: [0, 0, 1] }],
    ["a move to another game counts for both", "update scores set game = 'g2' where id = 1", { g1: [0, 0, 1], g2: [0, 0, 1] }],
    ["REPLACE onto another game's row counts that row as deleted", `insert or replace ${insert(2, "g1").slice(7)}`, { g1: [1, 0, 0], g2: [0, 1, 0] }],
    ["an id moved onto another row's id", "update or replace scores set id = 2 where id = 1", { g1: [0, 0, 1], g2: [0, 1, 0] }],
    ["INSERT OR ABORT of a new row", `insert or abort ${insert(3, "g1").slice(7)}`, { g1: [1, 0, 0] }],
    // Counted though nothing went: a reader then looks at the ids and finds every row.
    ["INSERT OR IGNORE onto a taken id", `insert or ignore ${insert(2, "g1").slice(7)}`, { g2: [0, 1, 0] }],
  ])("%s", async (_name, statement, expected) => {
    bridge.sqlite.exec(`${insert(1, "g1")}; ${insert(2, "g2")}`);
    const page = await openPage();
    expect(await page.ScoreChangeDao.ensureTracking()).toBe(true);
    bridge.sqlite.exec(statement);
    expect(counts()).toEqual(expected);
  });
});

describe("change counts dropped by another program", () => {
  const TRIGGER_NAMES = ["insert", "delete", "update", "displace_by_insert", "displace_by_update"].map((t) => `_score_changes_${t}`);
  const dropTriggers = TRIGGER_NAMES.map((t) => `drop trigger "${t}";`).join(" ");
  const trackingObjects = (other: Database.Database) =>
    other
      .prepare(
        `select count(*) from sqlite_master where name = '_score_changes' or name = '_scores_by_snowflake' or name like '\\_score\\_changes\\_%' escape '\\'`,
      )
      .pluck()
      .get();

  let other: Database.Database;
  let folder: string;
  beforeEach(() => {
    folder = mkdtempSync(join(tmpdir(), "plx-counts-"));
    bridge.uninstall();
    bridge = installTestBridge({ file: join(folder, "plexad.db") });
    other = new Database(join(folder, "plexad.db"));
  });
  afterEach(() => {
    other.close();
    rmSync(folder, { recursive: true, force: true });
  });

  const save = (page: DataLayer, datum: number) =>
    page.useScoreStore.getState().createScore({ game: "g1", player: "p1", unit_id: 11, unit_type: "score", datum });

  test.each([
    // With the triggers kept, every write of scores is refused until the table is back.
    ["the counts table", `drop table "_score_changes"`],
    ["the triggers", dropTriggers],
    ["the table and its triggers", `${dropTriggers} drop table "_score_changes"`],
    ["the read-back index", `drop index "_scores_by_snowflake"`],
  ])("%s: a save is saved once and answered, and every page reads the file again", async (_name, drop) => {
    const [controller, display] = [await openPage(), await openPage()];
    await save(controller, 1);
    for (const page of [controller, display]) await page.useScoreStore.getState().fetchScoresByGame("g1");
    other.exec(drop);

    const saved = await save(controller, 2);
    expect(saved.datum).toBe(2);
    expect(fileList("g1").map((s) => s.datum)).toEqual([1, 2]);
    expect(controller.useScoreStore.getState().error).toBeNull();
    expect(listOf(controller, "g1")).toEqual(fileList("g1"));
    await display.useScoreStore.getState().fetchScoresByGame("g1");
    expect(display.useScoreStore.getState().error).toBeNull();
    expect(listOf(display, "g1")).toEqual(fileList("g1"));
    expect(trackingObjects(other)).toBe(7);

    // Counting again: another program's row and the next save reach both pages.
    other.prepare("insert into scores (snowflake, player, game, unit_id, unit_type, datum) values ('x', 'p2', 'g1', 11, 'score', 3)").run();
    await save(controller, 4);
    await display.useScoreStore.getState().fetchScoresByGame("g1");
    for (const page of [controller, display]) expect(listOf(page, "g1").map((s) => s.datum)).toEqual([1, 2, 3, 4]);
  });

  test("a saved score is answered even when the game's list cannot be read again", async () => {
    const page = await openPage();
    await save(page, 1);
    await page.useScoreStore.getState().fetchScoresByGame("g1");
    other.exec(`${dropTriggers} drop table "_score_changes"`);
    // Every read but the save's own read-back fails, so the counts cannot be made again either.
    bridge.failOn("plugin:sql|select", "disk I/O error", { times: Infinity, when: (a) => !String(a.query).endsWith(`where "scores"."snowflake" = ?`) });
    const saved = await save(page, 2);
    expect(fileList("g1").map((s) => s.datum)).toEqual([1, 2]);
    const state = page.useScoreStore.getState();
    expect(state.error).toBeNull();
    expect(state.scores.map((s) => s.id)).toContain(saved.id);
    expect(listOf(page, "g1").map((s) => s.datum)).toEqual([1, 2]);
    expect(bridge.emitted.filter((e) => e.event === "score-updated").map((e) => (e.payload as { score: Score }).score)).toContainEqual(saved);
  });
});
