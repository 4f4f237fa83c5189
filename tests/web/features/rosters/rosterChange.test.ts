import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Roster } from "../../../../web/data";
import { applyRosterChange, createRosterChangeQueue } from "../../../../web/features/rosters/rosterChange";
import { rosterWith } from "../../support/records";

const roster = (over: Partial<Roster> = {}): Roster => rosterWith({ name: "Team", ...over });

describe("applyRosterChange", () => {
  it.each([
    [{ allow: ["a"] }, { list: "allow", op: "add", snowflake: "b" }, { allow: ["a", "b"] }],
    [{ allow: null }, { list: "allow", op: "add", snowflake: "b" }, { allow: ["b"] }],
    [{ deny: ["a", "b", "a"] }, { list: "deny", op: "remove", snowflake: "a" }, { deny: ["b"] }],
    [{ opt_out: null }, { list: "opt_out", op: "remove", snowflake: "a" }, { opt_out: [] }],
  ] as const)("%j + %j", (start, change, expected) => {
    const before = roster(start as Partial<Roster>);
    const after = applyRosterChange(before, change);
    expect(after).toMatchObject(expected);
    expect(after).not.toBe(before);
    expect(before).toMatchObject(start);
  });
});

describe("roster change queue", () => {
  let selected: Roster | undefined;
  let saved: Roster[];
  let pending: { roster: Roster; resolve: (r: Roster) => void; reject: (e: unknown) => void }[];

  beforeEach(() => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    selected = roster();
    saved = [];
    pending = [];
  });
  afterEach(() => vi.restoreAllMocks());

  // editRoster answers what was stored, with a fresh updated_at, once the test lets it.
  const queue = () =>
    createRosterChangeQueue({
      getSelected: () => selected,
      editRoster: (r) =>
        new Promise<Roster>((resolve, reject) => {
          saved.push(r);
          pending.push({ roster: r, resolve, reject });
        }),
      select: (r) => void (selected = r),
    });
  const answerNext = async (fail?: unknown) => {
    await vi.waitFor(() => expect(pending.length).toBeGreaterThan(0));
    const p = pending.shift()!;
    if (fail) p.reject(fail);
    else p.resolve({ ...p.roster, updated_at: `v${saved.length}` });
  };

  it("builds the second of two quick changes on the first one's answer", async () => {
    const change = queue();
    const first = change({ list: "allow", op: "add", snowflake: "a" });
    const second = change({ list: "deny", op: "add", snowflake: "b" });
    await answerNext();
    await answerNext();
    await Promise.all([first, second]);
    expect(saved.map((r) => [r.allow, r.deny])).toEqual([
      [["a"], []],
      [["a"], ["b"]],
    ]);
    expect(selected).toMatchObject({ allow: ["a"], deny: ["b"], updated_at: "v2" });
  });

  it("logs a failed save, keeps the selection and goes on with the next change", async () => {
    const change = queue();
    const before = selected;
    const first = change({ list: "allow", op: "add", snowflake: "a" });
    const second = change({ list: "allow", op: "add", snowflake: "c" });
    await answerNext("Failed to edit roster - disk full");
    await first;
    expect(selected).toBe(before);
    expect(console.error).toHaveBeenCalledWith("Failed to edit roster:", "Failed to edit roster - disk full");
    await answerNext();
    await second;
    expect(selected?.allow).toEqual(["c"]);
  });

  it.each([
    ["twice on the participants", "allow"],
    ["on the banned list after the participants", "deny"],
  ] as const)("drops a stale choice that puts a player %s", async (_, second) => {
    const change = queue();
    const a = change({ list: "allow", op: "add", snowflake: "a" });
    const b = change({ list: second, op: "add", snowflake: "a" });
    await answerNext();
    await Promise.all([a, b]);
    expect(saved).toHaveLength(1);
    expect(selected).toMatchObject({ allow: ["a"], deny: [] });
  });

  it("drops queued changes once another roster is selected, and never reselects the old one", async () => {
    const change = queue();
    const a = change({ list: "allow", op: "add", snowflake: "a" });
    const b = change({ list: "allow", op: "add", snowflake: "b" });
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    const other = roster({ id: 2, snowflake: "r2" });
    selected = other;
    await answerNext();
    await Promise.all([a, b]);
    expect(saved).toHaveLength(1);
    expect(selected).toBe(other);
  });

  it("does nothing without a selected roster", async () => {
    selected = undefined;
    await queue()({ list: "allow", op: "add", snowflake: "a" });
    expect(saved).toEqual([]);
  });
});
