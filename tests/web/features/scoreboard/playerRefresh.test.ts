import { describe, expect, it } from "vitest";
import { createPlayerRefresh } from "../../../../web/features/scoreboard/playerRefresh";

/**
 * A refresh over the page's known ids; each read brings them up to `stored` (the database) as it
 * was when the read began. Reads wait until `settle` releases them, so overlaps can be seen.
 */
function harness(known: string[] = []) {
  const have = new Set(known);
  const stored = new Set(known);
  const held: Array<() => void> = [];
  let inFlight = 0;
  let most = 0;
  let reads = 0;
  const read = () =>
    new Promise<void>((resolve) => {
      reads++;
      most = Math.max(most, ++inFlight);
      const read = [...stored];
      held.push(() => {
        inFlight--;
        for (const id of read) have.add(id);
        resolve();
      });
    });
  const refresh = createPlayerRefresh(read, (id) => have.has(id));
  const settle = async () => {
    while (held.length > 0) {
      held.shift()!();
      await new Promise((r) => setTimeout(r, 0));
    }
  };
  return { refresh, have, stored, settle, reads: () => reads, most: () => most };
}

describe("createPlayerRefresh", () => {
  it("reads once per unknown id: known ids and ids asked before read nothing", async () => {
    const h = harness(["ada"]);
    await h.refresh.ask(["ada"]);
    expect(h.reads()).toBe(0);
    h.stored.add("walk-up");
    const asked = h.refresh.ask(["walk-up", "gone"]);
    await h.settle();
    await asked;
    expect(h.reads()).toBe(1);
    expect(h.have.has("walk-up")).toBe(true);
    // "gone" is still unknown after its read (deleted): it is never read for again.
    await h.refresh.ask(["gone"]);
    await h.refresh.ask(["gone", "walk-up", "ada"]);
    expect(h.reads()).toBe(1);
  });

  it("keeps one read in flight; ids asked meanwhile share one read after it, and wait for it", async () => {
    const h = harness();
    h.stored.add("a");
    const a = h.refresh.ask(["a"]);
    // b and c are saved after the first read began: only a second read finds them.
    h.stored.add("b").add("c");
    const b = h.refresh.ask(["b"]);
    const c = h.refresh.ask(["c", "a"]);
    const done: string[] = [];
    void b.then(() => done.push(`b:${h.have.has("b")}`));
    await h.settle();
    await Promise.all([a, b, c]);
    expect(h.reads()).toBe(2);
    expect(h.most()).toBe(1);
    expect(done).toEqual(["b:true"]);
  });

  it("an id asked during a read made elsewhere (the window's first) waits for it, and reads no more when it brought the player", async () => {
    const h = harness();
    let finish!: () => void;
    h.refresh.during(new Promise<void>((r) => (finish = r)).then(() => h.have.add("x")));
    const asked = h.refresh.ask(["x"]);
    finish();
    await asked;
    await h.settle();
    expect(h.have.has("x")).toBe(true);
    expect(h.reads()).toBe(0);
  });

  it("a failed read settles the ask; a later unknown id is still read", async () => {
    let reads = 0;
    const refresh = createPlayerRefresh(
      async () => {
        if (++reads === 1) throw new Error("database is locked");
      },
      () => false,
    );
    await refresh.ask(["a"]);
    await refresh.ask(["b"]);
    expect(reads).toBe(2);
  });
});
