// The installed program finds its web process module: a large answer reaches the page through
// the module's shared copy, and the program has nothing to say about it. Without the module the
// program says so, once, and answers the slow way. scripts/install_check.sh installs the
// programs and names them: PLEXADROME_INSTALLED (programs with their module, separated by ":")
// and PLEXADROME_INSTALLED_BARE (one whose module was removed).
/* global window -- the functions given to execAsync run in the page */
import { test } from "node:test";
import assert from "node:assert/strict";
import process from "node:process";
import { startApp } from "../e2e/harness.mjs";

const installed = (process.env.PLEXADROME_INSTALLED ?? "").split(":").filter(Boolean);
const bare = process.env.PLEXADROME_INSTALLED_BARE;
const missing = "plexadrome: no web process module";

// Above the size from which answers are shared (kLargeReplyBytes, 256 KiB).
const name = "x".repeat(300 * 1024);

// Whether the call's own reply only named a shared answer, and the answer's text.
async function largeGreeting(app) {
  return app.execAsync(async (name) => {
    const message = JSON.stringify({ cmd: "greet", args: { name } });
    const first = await window.webkit.messageHandlers.plexadrome.postMessage(message);
    const text = await window.__plexadromeIpc.post(message);
    return { shared: typeof first !== "string", value: JSON.parse(text).value };
  }, name);
}

test("the check has programs to start", () => {
  assert.ok(installed.length > 0 && bare, "PLEXADROME_INSTALLED and PLEXADROME_INSTALLED_BARE name the programs");
});

for (const program of installed) {
  test(`${program}: a large answer takes the module's path`, async () => {
    const app = await startApp({ binary: program });
    try {
      const answer = await largeGreeting(app);
      assert.equal(answer.value, `Hello, ${name}! Welcome to Plexadrome!`);
      assert.equal(answer.shared, true);
      assert.ok(!app.stderr().includes(missing), app.stderr());
    } finally {
      await app.stop();
    }
  });
}

test("without its module the program says so once and answers the slow way", { skip: !bare }, async () => {
  const app = await startApp({ binary: bare });
  try {
    const answer = await largeGreeting(app);
    assert.equal(answer.value, `Hello, ${name}! Welcome to Plexadrome!`);
    assert.equal(answer.shared, false);
    assert.equal(app.stderr().split(missing).length - 1, 1, app.stderr());
  } finally {
    await app.stop();
  }
});
