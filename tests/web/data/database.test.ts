import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { quietConsole, type ConsoleSpies } from "../support/console";
import { installTestBridge, type TestBridge } from "../support/sqlBridge";

let bridge: TestBridge | null;
let out: ConsoleSpies;

async function freshDatabase() {
  vi.resetModules();
  return import("../../../web/data/database");
}
const loads = () => bridge!.calls.filter((c) => c.cmd === "plugin:sql|load");
const settle = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  out = quietConsole();
  bridge = installTestBridge({ loaded: false });
});
afterEach(() => {
  bridge?.uninstall();
  bridge = null;
});

describe("loadDatabase", () => {
  test("the module loads once when it starts; later calls answer the same handle", async () => {
    const { loadDatabase } = await freshDatabase();
    await settle();
    expect(loads()).toEqual([{ cmd: "plugin:sql|load", args: { db: "sqlite:plexad.db" } }]);
    const handle = await loadDatabase();
    expect(handle.path).toBe("sqlite:plexad.db");
    expect(await loadDatabase()).toBe(handle);
    expect(loads()).toHaveLength(1);
    expect(out.log).toHaveBeenCalledWith("Attempting to load database:", "sqlite:plexad.db");
  });

  test("a failed load is logged, passed on and tried again by the next statement", async () => {
    bridge!.failOn("plugin:sql|load", "no folder", { times: 2 });
    const { loadDatabase, db } = await freshDatabase();
    await settle();
    expect(out.error).toHaveBeenCalledWith("Error loading SQLite database:", {
      code: undefined,
      message: undefined,
      fullError: "no folder",
    });
    expect(out.error).toHaveBeenCalledWith("Failed to initialize database on module load:", "no folder");
    await expect(loadDatabase()).rejects.toBe("no folder");
    const { sql } = await import("drizzle-orm");
    expect(await db.all(sql`select 1 as one`)).toEqual([[1]]);
    expect(loads()).toHaveLength(3);
    expect(out.errorTexts()).not.toContain("SQL Error:");
  });

  test("without the host bridge the module does not try to load", async () => {
    bridge!.uninstall();
    bridge = null;
    await freshDatabase();
    await settle();
    expect(out.error).not.toHaveBeenCalled();
    expect(out.log).not.toHaveBeenCalled();
  });

  test("a statement before the load finishes waits for it; its load failure fails the statement without an SQL error line", async () => {
    bridge!.failOn("plugin:sql|load", "no folder", { times: 2 });
    const { sqlProxyCallback } = await freshDatabase();
    await expect(sqlProxyCallback("select 1", [], "all")).rejects.toBe("no folder");
    expect(out.errorTexts()).not.toContain("SQL Error:");
  });
});

describe("sqlProxyCallback", () => {
  test.each([
    ["select", "all", "select 7 as a, 'x' as b", { rows: [[7, "x"]] }, ["Final results:", [[7, "x"]]]],
    ["select with method get", "get", "select 7 as a, 'x' as b", { rows: [7, "x"] }, ["Final results:", [7, "x"]]],
    ["a select sent with run, after blanks", "run", "  \n select 1 as a", { rows: [1] }, ["Final results:", [1]]],
    [
      "returning clause",
      "all",
      "insert into players (snowflake, name) values ('1', 'A') returning id, name",
      { rows: [[1, "A"]] },
      ["Final results:", [[1, "A"]]],
    ],
    ["insert without returning", "run", "insert into players (snowflake, name) values ('1', 'A')", { rows: [{ id: 1 }] }, null],
    ["delete of nothing", "run", "delete from players", { rows: [] }, null],
  ] as const)("%s", async (_name, method, query, answer, logged) => {
    const { sqlProxyCallback } = await freshDatabase();
    out.log.mockClear();
    expect(await sqlProxyCallback(query, [], method)).toEqual(answer);
    const op = logged ? "plugin:sql|select" : "plugin:sql|execute";
    expect(bridge!.calls.filter((c) => c.cmd !== "plugin:sql|load").map((c) => c.cmd)).toEqual([op]);
    if (logged) expect(out.log).toHaveBeenCalledWith(...logged);
  });

  test("row values come in result-column order, not key order", async () => {
    const { sqlProxyCallback } = await freshDatabase();
    expect(await sqlProxyCallback(`select 'z' as zeta, 'a' as alpha`, [], "all")).toEqual({ rows: [["z", "a"]] });
  });

  test("a refused statement is logged with its query and params and passed on as the plugin's text", async () => {
    const { sqlProxyCallback } = await freshDatabase();
    const failure = await sqlProxyCallback("insert into players (snowflake) values (?)", ["1"], "run").catch((e) => e);
    expect(failure).toBe("error returned from database: (code: 1299) NOT NULL constraint failed: players.name");
    expect(out.error).toHaveBeenCalledWith("SQL Error:", {
      code: undefined,
      message: undefined,
      query: "insert into players (snowflake) values (?)",
      params: ["1"],
      fullError: failure,
    });
  });
});

describe("isSelectStatement", () => {
  test.each([
    ["select 1", true],
    ["SELECT 1", true],
    ["\n\t  SeLeCt *", true],
    ["select(1)", true],
    ["selection", false],
    ["insert into x select 1", false],
    ["with t as (select 1) select * from t", false],
    ["", false],
  ])("%j → %s", async (text, expected) => {
    const { isSelectStatement } = await import("../../../web/data/database");
    expect(isSelectStatement(text)).toBe(expected);
  });
});
