// Pages that go away while the host is still working on their large answers: reloaded, or their
// window closed (and a window of the same label opened again). The host stays up, answers the
// pages that come after correctly, and reports nothing done off its main thread.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startApp, waitFor } from "./harness.mjs";

const DB = "sqlite:plexad.db";
// About 150,000 rows of counting text (some 9 MB as lists): long enough that the page is gone
// before the answer is ready, and large enough to go through the shared file.
const ROWS = `with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) select i, 'row ' || i from n`;
const COUNT = 150000;
const ROUNDS = 4;

let app;
before(async () => {
  app = await startApp();
  await waitFor(() => app.invoke("plugin:sql|load", { db: DB }).then((r) => r.ok), { message: "load" });
});
after(async () => {
  await app?.stop();
});

// Starts a large select in the current page and returns at once, the answer still to come.
const startLargeCall = () =>
  app.exec(
    (db, query, count) => {
      window.__plexadromeIpc.post(JSON.stringify({ cmd: "plugin:sql|select", args: { db, query, values: [count], rows: "arrays" } }));
      return true;
    },
    DB,
    ROWS,
    COUNT,
  );

// The page that is there now gets its own answers, large and small.
async function answersStillCome() {
  await waitFor(() => app.invoke("plugin:sql|load", { db: DB }).then((r) => r.ok), { message: "load" });
  const large = await app.invoke("plugin:sql|select", { db: DB, query: ROWS, values: [COUNT], rows: "arrays" });
  assert.equal(large.ok, true, large.error);
  assert.equal(large.value.length, COUNT);
  assert.deepEqual(large.value[COUNT - 1], [COUNT, `row ${COUNT}`]);
}

function hostStaysUp() {
  assert.equal(app.exitStatus(), null, "the host ended");
  assert.ok(app.hostPid(), "no host process");
  assert.doesNotMatch(app.stderr(), /off the main thread/);
}

test("pages reloaded or closed while their large answers are on the way leave the host up and the next pages answered", async () => {
  const main = await app.currentWindow();
  const cases = {
    async reloaded() {
      await startLargeCall();
      await app.post("/refresh");
      await app.waitForPage();
    },
    async closed() {
      const opened = await app.invoke("create_display_window", { width: 800, height: 600 });
      assert.equal(opened.ok, true, opened.error);
      await app.switchToWindow("Plexadrome Display - default (1)");
      await startLargeCall();
      await app.closeWindow();
      await app.switchTo(main);
    },
  };
  for (const [name, run] of Object.entries(cases)) {
    for (let round = 0; round < ROUNDS; round++) {
      await run();
      await answersStillCome().catch((e) => assert.fail(`${name}, round ${round}: ${e.message}`));
      hostStaysUp();
    }
  }
});
