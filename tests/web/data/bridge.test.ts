// The test bridge must behave like the SQL plugin, or the data layer's tests prove nothing: it
// answers the same table of cases that the end-to-end tests put to the host.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test } from "vitest";
import { invoke } from "../../../web/shell/ipc";
import { installTestBridge, MIGRATION_SQL, type TestBridge } from "../support/sqlBridge";
import { answerText, sqlContract } from "../support/sqlContract.mjs";

let bridge: TestBridge;

describe("the host's answers", () => {
  beforeAll(() => {
    bridge = installTestBridge({ migrate: false });
  });
  afterAll(() => bridge.uninstall());

  test.each(sqlContract)("%s", async (_name, cmd, args, expected) => {
    const reply = JSON.parse(await window.__plexadromeIpc!.post(JSON.stringify({ cmd, args })));
    expect(answerText(reply)).toBe(JSON.stringify(expected));
  });
});

describe("what only the bridge does", () => {
  beforeEach(() => {
    bridge = installTestBridge();
  });
  afterEach(() => bridge.uninstall());

  const db = "sqlite:plexad.db";
  const select = (query: string, values: unknown[] = []) => invoke<Record<string, unknown>[]>("plugin:sql|select", { db, query, values });

  test("the migration text is the 1311 bytes with CR LF line ends", () => {
    expect(Buffer.byteLength(MIGRATION_SQL)).toBe(1311);
    expect(MIGRATION_SQL.endsWith(");\r\n")).toBe(true);
    expect(MIGRATION_SQL.replace(/\r\n/g, "")).not.toMatch(/\n/);
  });

  test("the main database counts as loaded unless told otherwise", async () => {
    expect(await select("select count(*) as n from players")).toEqual([{ n: 0 }]);
    bridge.uninstall();
    bridge = installTestBridge({ loaded: false });
    await expect(select("select 1")).rejects.toBe("database sqlite:plexad.db not loaded");
    expect(await invoke("plugin:sql|load", { db })).toBe(db);
    expect(await select("select 1 as one")).toEqual([{ one: 1 }]);
  });

  test("several statements in one call are refused rather than half run", async () => {
    await expect(select("insert into players (snowflake, name) values ('1', 'A'); select 1")).rejects.toBe("the test bridge runs one statement per call");
    expect(bridge.sqlite.prepare("select count(*) from players").pluck().get()).toBe(0);
  });

  test("failOn and handle replace answers; other commands are unknown", async () => {
    bridge.failOn("plugin:sql|select", "first only", { when: (a) => a.query === "select 2" });
    await expect(select("select 2")).rejects.toBe("first only");
    expect(await select("select 2 as two")).toEqual([{ two: 2 }]);
    bridge.handle("greet", (a) => `Hello, ${String(a.name)}!`);
    expect(await invoke("greet", { name: "Ada" })).toBe("Hello, Ada!");
    await expect(invoke("nothing")).rejects.toBe("unknown command nothing");
  });
});
