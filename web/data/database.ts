// The page's way into the SQL plugin. The query builder writes every statement and hands it,
// with its bound values, to `sqlProxyCallback`, which sends it to the plugin's select or
// execute operation. Each page loads the database once and keeps the handle.

import { DrizzleQueryError } from "drizzle-orm";
import { drizzle } from "drizzle-orm/sqlite-proxy";
import { logView } from "../lib/logView";
import { invoke } from "../shell/ipc";
import { DatabaseSchema } from "./schema";

export const CONNECTION_STRING = "sqlite:plexad.db";

export type RowObject = Record<string, unknown>;
export type ProxyMethod = "run" | "all" | "get" | "values";

/** The plugin's page-side handle: the connection string that load answered. */
export interface DatabaseHandle {
  readonly path: string;
  select(query: string, values: unknown[]): Promise<RowObject[]>;
  /** The same rows, each as the list of its values in result-column order. */
  selectValues(query: string, values: unknown[]): Promise<unknown[][]>;
  execute(query: string, values: unknown[]): Promise<[number, number]>;
}

let handle: DatabaseHandle | null = null;
let loaded = false;

function makeHandle(path: string): DatabaseHandle {
  return {
    path,
    select: (query, values) => invoke<RowObject[]>("plugin:sql|select", { db: path, query, values }),
    // Rows as lists carry no column names: a third less text to build, hand over and parse.
    selectValues: (query, values) => invoke<unknown[][]>("plugin:sql|select", { db: path, query, values, rows: "arrays" }),
    execute: (query, values) => invoke<[number, number]>("plugin:sql|execute", { db: path, query, values }),
  };
}

function field(error: unknown, key: "code" | "message"): unknown {
  return error !== null && typeof error === "object" ? (error as Record<string, unknown>)[key] : undefined;
}

export async function loadDatabase(): Promise<DatabaseHandle> {
  if (loaded && handle) return handle;
  console.log("Attempting to load database:", CONNECTION_STRING);
  try {
    const path = await invoke<string>("plugin:sql|load", { db: CONNECTION_STRING });
    handle = makeHandle(path);
    loaded = true;
    return handle;
  } catch (error) {
    console.error("Error loading SQLite database:", {
      code: field(error, "code"),
      message: field(error, "message"),
      fullError: error,
    });
    throw error;
  }
}

/** True when the text, after optional white space, begins with the word SELECT. */
export function isSelectStatement(query: string): boolean {
  return /^\s*select\b/i.test(query);
}

export async function sqlProxyCallback(query: string, params: unknown[], method: ProxyMethod): Promise<{ rows: any }> {
  const db = loaded && handle ? handle : await loadDatabase();
  try {
    // A statement with a returning clause comes as "all" and must go through select to get rows.
    if (isSelectStatement(query) || method !== "run") {
      // The builder maps rows by position.
      const rows = await db.selectValues(query, params);
      if (method === "all") {
        console.log("Final results:", logView(rows));
        return { rows };
      }
      console.log("Final results:", logView(rows[0]));
      return { rows: rows[0] };
    }
    const [, lastInsertId] = await db.execute(query, params);
    return { rows: lastInsertId ? [{ id: lastInsertId }] : [] };
  } catch (error) {
    console.error("SQL Error:", {
      code: field(error, "code"),
      message: field(error, "message"),
      query,
      params: logView(params),
      fullError: error,
    });
    throw error;
  }
}

/**
 * Runs a built statement. The builder wraps executor failures in an error of its own; callers
 * get the plugin's failure itself (usually its plain error text), as the stores expect.
 */
export async function unwrap<T>(statement: PromiseLike<T>): Promise<T> {
  try {
    return await statement;
  } catch (error) {
    throw error instanceof DrizzleQueryError && error.cause !== undefined ? error.cause : error;
  }
}

/** The query builder of this page, logging "Query: ..." before each statement. */
export const db = drizzle(sqlProxyCallback, { schema: DatabaseSchema, logger: true });
export type Database = typeof db;

// Real pages always have the host bridge before any script runs; without it (unit tests that
// never install one) there is nothing to load, and the first statement loads on demand anyway.
if (typeof window !== "undefined" && window.__plexadromeIpc) {
  loadDatabase().catch((error) => console.error("Failed to initialize database on module load:", error));
}
