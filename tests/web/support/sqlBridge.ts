/**
 * Test bridge: a stand-in for the host behind `window.__plexadromeIpc`, for page code that talks
 * to the SQL plugin and the event plugin through web/shell/ipc.ts.
 *
 *   const bridge = installTestBridge();          // in-memory database with the four tables
 *   await useGameStore.getState().fetchGames();  // statements run on real SQLite
 *   bridge.statements                            // [{ op: "select", query, values }, ...]
 *   bridge.emitted                               // [{ event: "score-updated", payload }, ...]
 *   bridge.failOn("plugin:sql|select", "boom");  // the next select rejects with the text "boom"
 *   bridge.uninstall();
 *
 * What it answers:
 * - plugin:sql|load {db}: the text back, once `db` is a "sqlite:" URL with a bare file name.
 *   Every bare file name maps to the same database. "sqlite:plexad.db" counts as loaded from
 *   the start (another window of the process loaded it), unless `loaded: false` is given;
 *   then select and execute refuse with "database <db> not loaded" until a load.
 * - plugin:sql|select / plugin:sql|execute {db, query, values}: the statement on better-sqlite3,
 *   bound as the plugin binds (numbers as REAL, so integer affinity applies as usual; booleans,
 *   arrays and objects as compact JSON text; null as NULL). select answers row objects with keys
 *   in result-column order, or with `rows: "arrays"` each row as the list of its values (BLOBs as
 *   byte arrays, integers as numbers); execute answers [rowsAffected, lastInsertId]. A database
 *   failure rejects with "error returned from database: (code: <SQLite's number>) <message>".
 *   One statement per call: a text of several is refused.
 * - plugin:event|emit {event, payload}: recorded in `emitted` and delivered to this page's own
 *   listeners (the sender's window hears its own events). listen/unlisten answer as the shell does.
 * - Anything else rejects with "unknown command <cmd>" unless `handle` gave it an answer.
 *
 * What the host answers, the bridge answers: sqlContract.mjs holds the cases, run against both.
 *
 * Every call arrives as the JSON text the page posted and is recorded, parsed, in `calls`.
 * The page modules keep their own state (loaded flag, games cache, snowflake sequence) across
 * bridges; use vi.resetModules() and a fresh dynamic import where that matters.
 */

import Database from "better-sqlite3";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

/** The schema migration, byte for byte as the host embeds it (the one copy of the text). */
export const MIGRATION_SQL = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), "../../../src/sql/migrations/0001_create_tables.sql"), "utf8");

export const MAIN_DB = "sqlite:plexad.db";

export type Args = Record<string, unknown>;
/**
 * Answers a call with a value or a promise of one. `builtIn` answers the call as the bridge would
 * without the handler (to delay or wrap it).
 */
export type Answer = (args: Args, builtIn: (args: Args) => unknown) => unknown;

export interface BridgeCall {
  cmd: string;
  args: Args;
}

export interface BridgeStatement {
  op: "select" | "execute";
  query: string;
  values: unknown[];
}

export interface BridgeOptions {
  /** Label of the window the page runs in ("main" by default). */
  label?: string;
  /** A database file to open (created when missing); an in-memory database by default. */
  file?: string;
  /** Run the migration on the database (true by default). */
  migrate?: boolean;
  /** Whether "sqlite:plexad.db" counts as loaded before the page loads it (true by default). */
  loaded?: boolean;
}

export interface FailOptions {
  /** How many matching calls fail (1 by default; Infinity for all). */
  times?: number;
  /** Only calls whose arguments this accepts fail, e.g. ({ query }) => /^insert/.test(query). */
  when?: (args: Args) => boolean;
}

export interface TestBridge {
  /** The database behind the plugin, for seeding and reading rows directly. */
  readonly sqlite: Database.Database;
  readonly calls: BridgeCall[];
  readonly statements: BridgeStatement[];
  readonly emitted: { event: string; payload: unknown }[];
  /** Makes matching calls of `cmd` reject with `text` (checked before any answer). */
  failOn(cmd: string, text: string, options?: FailOptions): void;
  /**
   * Answers `cmd` with `answer` (replacing the built-in one, which it gets as its second argument);
   * a thrown text becomes the rejection.
   */
  handle(cmd: string, answer: Answer): void;
  /** Delivers an event to this page as if another window had emitted it. */
  deliver(event: string, payload: unknown): void;
  /** Removes the transport from `window` and closes the database. */
  uninstall(): void;
}

// web/shell/ipc.ts subscribes once per module instance, so the sinks outlive a single bridge.
const sinks: ((event: string, payloadJson: string) => void)[] = [];

type Failure = { cmd: string; text: string; left: number; when?: (args: Args) => boolean };

function bindValue(value: unknown): unknown {
  if (value === null || value === undefined) return null;
  if (typeof value === "string") return value;
  // better-sqlite3 binds every JS number with sqlite3_bind_double, as the plugin does.
  if (typeof value === "number") return value;
  return JSON.stringify(value);
}

function rowValue(value: unknown): unknown {
  if (typeof value === "bigint") return Number(value);
  // Buffer.isBuffer, not instanceof: jsdom tests run with another realm's Uint8Array.
  if (Buffer.isBuffer(value)) return Array.from(value);
  return value;
}

// better-sqlite3 names SQLite's result codes; the host gives their numbers, which the header of
// the SQLite it is built on defines: "#define SQLITE_X 19" or "(SQLITE_X | (5<<8))".
const resultCodes: ReadonlyMap<string, number> = (() => {
  const header = readFileSync(resolve(dirname(createRequire(import.meta.url).resolve("better-sqlite3/package.json")), "deps/sqlite3/sqlite3.h"), "utf8");
  const codes = new Map<string, number>();
  for (const [, name, number] of header.matchAll(/^#define (SQLITE_[A-Z_]+) +(\d+)\b/gm)) codes.set(name, Number(number));
  for (const [, name, primary, shift] of header.matchAll(/^#define (SQLITE_[A-Z_]+) +\((SQLITE_[A-Z]+) \| \((\d+)<<8\)\)/gm)) {
    codes.set(name, codes.get(primary)! | (Number(shift) << 8));
  }
  return codes;
})();

function dbError(error: unknown): string {
  const e = error as { code?: string; message?: string };
  const code = resultCodes.get(e.code ?? "") ?? resultCodes.get("SQLITE_ERROR");
  return `error returned from database: (code: ${code}) ${e.message ?? String(error)}`;
}

// The host's words for a value of the wrong kind (it writes fractions with 17 digits, this with
// the fewest that read back the same: they differ only for fractions no page sends).
function describe(value: unknown): string {
  if (value === null) return "null";
  if (typeof value === "boolean") return `boolean \`${value}\``;
  if (typeof value === "number") return Number.isInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``;
  if (typeof value === "string") return `string ${JSON.stringify(value)}`;
  return Array.isArray(value) ? "sequence" : "map";
}

const countText = (needed: number, given: number) => `the query takes ${needed} values but ${given} ${given === 1 ? "was" : "were"} given`;

function validUrl(db: string): boolean {
  const colon = db.indexOf(":");
  if (colon < 0 || db.slice(0, colon) !== "sqlite") return false;
  const file = db.slice(colon + 1);
  return file !== "" && file !== "." && file !== ".." && !/[/\\:]/.test(file);
}

export function installTestBridge(options: BridgeOptions = {}): TestBridge {
  const sqlite = new Database(options.file ?? ":memory:");
  if (options.migrate ?? true) sqlite.exec(MIGRATION_SQL);

  const loadedUrls = new Set<string>((options.loaded ?? true) ? [MAIN_DB] : []);
  const calls: BridgeCall[] = [];
  const statements: BridgeStatement[] = [];
  const emitted: { event: string; payload: unknown }[] = [];
  const failures: Failure[] = [];
  const handlers = new Map<string, Answer>();

  const deliver = (event: string, payload: unknown) => {
    const text = JSON.stringify(payload ?? null);
    // Events reach the page after the emitting call has been answered, as from the host.
    setTimeoutFree(() => sinks.forEach((sink) => sink(event, text)));
  };

  // Keys are read, and refused, in the host's order; a missing optional one reads as null.
  function readArg(op: string, args: Args, key: string, kind: "a string" | "a sequence", optional = false): unknown {
    const bad = (detail: string) => `invalid args \`${key}\` for command \`${op}\`: ${detail}`;
    if (!(key in args)) {
      if (optional) return null;
      throw bad(`command ${op} missing required key ${key}`);
    }
    const value = args[key];
    if (optional && value === null) return null;
    if (kind === "a string" ? typeof value !== "string" : !Array.isArray(value)) {
      throw bad(`invalid type: ${describe(value)}, expected ${kind}`);
    }
    return value;
  }

  function rowShape(args: Args): "objects" | "arrays" {
    const shape = readArg("select", args, "rows", "a string", true);
    if (shape === null || shape === "objects") return "objects";
    if (shape === "arrays") return "arrays";
    // readArg has checked that it is a string.
    throw `unknown row shape ${shape as string}, expected objects or arrays`;
  }

  // Found only after better-sqlite3 refused the count, by binding lists of NULLs until one fits.
  function parameterCount(query: string): number {
    for (let n = 0; ; n++) {
      try {
        sqlite.prepare(query).bind(...new Array(n).fill(null));
        return n;
      } catch (error) {
        if (!/^Too few parameter values/.test((error as Error).message)) throw error;
      }
    }
  }

  function prepare(query: string) {
    try {
      return sqlite.prepare(query);
    } catch (error) {
      if (/more than one statement/.test((error as Error).message)) {
        throw "the test bridge runs one statement per call";
      }
      throw dbError(error);
    }
  }

  function run<T>(query: string, values: unknown[], step: () => T): T {
    try {
      return step();
    } catch (error) {
      if (/^Too (few|many) parameter values/.test((error as Error).message)) {
        throw countText(parameterCount(query), values.length);
      }
      throw dbError(error);
    }
  }

  function statement(op: "select" | "execute", args: Args): unknown {
    const db = readArg(op, args, "db", "a string") as string;
    const query = readArg(op, args, "query", "a string") as string;
    const given = readArg(op, args, "values", "a sequence") as unknown[];
    const shape = op === "select" ? rowShape(args) : "objects";
    if (!loadedUrls.has(db)) throw `database ${db} not loaded`;
    const values = given.map(bindValue);
    statements.push({ op, query, values: given });
    // 64-bit integers are read exactly and then turned into numbers, as JSON gives them.
    const prepared = prepare(query).safeIntegers(true);
    if (op === "select") {
      if (!prepared.reader) {
        run(query, values, () => prepared.run(...values));
        return [];
      }
      const names = prepared.columns().map((c) => c.name);
      const rows = run(query, values, () => prepared.raw(true).all(...values) as unknown[][]);
      if (shape === "arrays") return rows.map((row) => row.map(rowValue));
      return rows.map((row) => {
        const object: Record<string, unknown> = {};
        names.forEach((name, i) => (object[name] = rowValue(row[i])));
        return object;
      });
    }
    if (prepared.reader) {
      run(query, values, () => prepared.all(...values));
      return [0, Number(sqlite.prepare("select last_insert_rowid()").pluck().get())];
    }
    const result = run(query, values, () => prepared.run(...values));
    return [Number(result.changes), Number(result.lastInsertRowid)];
  }

  let nextEventId = 1;
  const builtIn: Record<string, Answer> = {
    "plugin:sql|load": (args) => {
      const db = readArg("load", args, "db", "a string") as string;
      if (!validUrl(db)) throw `invalid connection url: ${db}`;
      loadedUrls.add(db);
      return db;
    },
    "plugin:sql|select": (args) => statement("select", args),
    "plugin:sql|execute": (args) => statement("execute", args),
    "plugin:event|emit": (args) => {
      emitted.push({ event: String(args.event), payload: args.payload });
      deliver(String(args.event), args.payload);
      return null;
    },
    "plugin:event|listen": () => nextEventId++,
    "plugin:event|unlisten": () => null,
  };

  async function answer(cmd: string, args: Args): Promise<unknown> {
    const failure = failures.find((f) => f.cmd === cmd && f.left > 0 && (!f.when || f.when(args)));
    if (failure) {
      failure.left--;
      throw failure.text;
    }
    const own = builtIn[cmd];
    const answerBuiltIn = (a: Args): unknown => {
      if (!own) throw `unknown command ${cmd}`;
      return own(a, answerBuiltIn);
    };
    const fn = handlers.get(cmd);
    return fn ? fn(args, answerBuiltIn) : answerBuiltIn(args);
  }

  window.__plexadromeIpc = {
    label: options.label ?? "main",
    async post(message: string): Promise<string> {
      const { cmd, args } = JSON.parse(message) as { cmd: string; args: Args };
      calls.push({ cmd, args });
      try {
        const value = await answer(cmd, args ?? {});
        return JSON.stringify({ ok: true, value: value ?? null });
      } catch (error) {
        const text = typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
        return JSON.stringify({ ok: false, error: text });
      }
    },
    subscribe(sink) {
      if (!sinks.includes(sink)) sinks.push(sink);
    },
  };

  return {
    sqlite,
    calls,
    statements,
    emitted,
    failOn(cmd, text, { times = 1, when } = {}) {
      failures.push({ cmd, text, left: times, when });
    },
    handle(cmd, fn) {
      handlers.set(cmd, fn);
    },
    deliver,
    uninstall() {
      if (window.__plexadromeIpc) delete window.__plexadromeIpc;
      sqlite.close();
    },
  };
}

// Microtask delivery keeps working under vi.useFakeTimers(), which freezes setTimeout.
function setTimeoutFree(fn: () => void) {
  queueMicrotask(fn);
}
