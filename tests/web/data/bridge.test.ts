// The test bridge must behave like the SQL plugin, or the data layer's tests prove nothing.
import { afterEach, beforeEach, expect, test } from "vitest";
import { invoke } from "../../../web/shell/ipc";
import { installTestBridge, MIGRATION_SQL, type TestBridge } from "../support/sqlBridge";

let bridge: TestBridge;
beforeEach(() => {
  bridge = installTestBridge();
});
afterEach(() => bridge.uninstall());

const db = "sqlite:plexad.db";
const select = (query: string, values: unknown[] = []) => invoke<Record<string, unknown>[]>("plugin:sql|select", { db, query, values });
const execute = (query: string, values: unknown[] = []) => invoke<[number, number]>("plugin:sql|execute", { db, query, values });

test("the migration text is the 1311 bytes with CR LF line ends", () => {
  expect(Buffer.byteLength(MIGRATION_SQL)).toBe(1311);
  expect(MIGRATION_SQL.endsWith(");\r\n")).toBe(true);
  expect(MIGRATION_SQL.replace(/\r\n/g, "")).not.toMatch(/\n/);
});

test.each([
  ["a whole number as REAL", 3, 3, "real"],
  ["a fraction as REAL", 2.5, 2.5, "real"],
  ["a text as TEXT", "a", "a", "text"],
  ["true as the text true", true, "true", "text"],
  ["an object as its compact JSON text", { a: [1, "b"] }, `{"a":[1,"b"]}`, "text"],
  ["an array as its JSON text", [1, 2], "[1,2]", "text"],
  ["null as NULL", null, null, "null"],
])("binds %s", async (_name, value, readBack, type) => {
  expect(await select(`select ? as v, typeof(?) as t`, [value, value])).toEqual([{ v: readBack, t: type }]);
});

test("numbers bind as REAL and integer affinity makes whole ones INTEGER", async () => {
  await execute(`insert into scores (snowflake, player, game, unit_id, unit_type, datum) values ('s', 'p', 'g', ?, 'score', ?)`, [7, 2.5]);
  expect(await select(`select unit_id, typeof(unit_id) as a, datum, typeof(datum) as b from scores`)).toEqual([
    { unit_id: 7, a: "integer", datum: 2.5, b: "real" },
  ]);
});

test("rows keep result-column order; BLOBs come as byte arrays", async () => {
  const rows = await select(`select 'n' as name, 1 as id, x'00ff10' as bytes`);
  expect(Object.keys(rows[0])).toEqual(["name", "id", "bytes"]);
  expect(rows[0].bytes).toEqual([0, 255, 16]);
});

test("execute answers [rowsAffected, lastInsertId]; a returning delete through select answers its rows", async () => {
  expect(await execute(`insert into players (snowflake, name) values ('1', 'A'), ('2', 'B')`)).toEqual([2, 2]);
  expect(await select(`delete from players where id = 1 returning id, name`)).toEqual([{ id: 1, name: "A" }]);
  expect(await select(`select count(*) as n from players`)).toEqual([{ n: 1 }]);
});

test.each([
  ["sqlite:../plexad.db"], ["sqlite:"], ["mysql:plexad.db"], ["plexad.db"], ["sqlite:a/b.db"],
])("load refuses %s", async (url) => {
  await expect(invoke("plugin:sql|load", { db: url })).rejects.toBe(`invalid connection url: ${url}`);
});

test("select before any load is refused when the database starts unloaded", async () => {
  bridge.uninstall();
  bridge = installTestBridge({ loaded: false });
  await expect(select("select 1")).rejects.toBe("database sqlite:plexad.db not loaded");
  expect(await invoke("plugin:sql|load", { db })).toBe(db);
  expect(await select("select 1 as one")).toEqual([{ one: 1 }]);
});

test("a database refusal is the plugin's error text; failOn and handle replace answers", async () => {
  await expect(execute(`insert into players (snowflake) values ('1')`)).rejects.toMatch(
    /^error returned from database: \(code: SQLITE_CONSTRAINT_NOTNULL\) NOT NULL constraint failed: players\.name$/,
  );
  bridge.failOn("plugin:sql|select", "first only", { when: (a) => a.query === "select 2" });
  await expect(select("select 2")).rejects.toBe("first only");
  expect(await select("select 2 as two")).toEqual([{ two: 2 }]);
  bridge.handle("greet", (a) => `Hello, ${String(a.name)}!`);
  expect(await invoke("greet", { name: "Ada" })).toBe("Hello, Ada!");
  await expect(invoke("nothing")).rejects.toBe("unknown command nothing");
});
