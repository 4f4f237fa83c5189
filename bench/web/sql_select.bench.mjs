// plugin:sql|select of 1000 score rows from the page in the real app, beside the same select
// through SQLite's C API on the same file (better-sqlite3, in this process), an echo of an
// equally long text through the bridge, and the native plugin benchmark run just before.
//
//   xvfb-run -a node bench/web/sql_select.bench.mjs [runs]
//
// Uses the end-to-end harness (the built host at build/plexadrome, or PLEXADROME_BIN) and
// build/sql_plugin_bench (or SQL_PLUGIN_BENCH) when it exists.
import { existsSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import Database from "better-sqlite3";
import { startApp, repoRoot, waitFor } from "../../tests/e2e/harness.mjs";

const runs = Number(process.argv[2] ?? 100);
const ROWS = 1000;
const QUERY = "SELECT * FROM scores ORDER BY id LIMIT 1000";
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// Native figures of this same run: the plugin's operation code without page or bridge.
const nativeBench = process.env.SQL_PLUGIN_BENCH ?? join(repoRoot, "build", "sql_plugin_bench");
let native = null;
if (existsSync(nativeBench)) {
  const out = execFileSync(nativeBench, { encoding: "utf8" });
  native = out.split("\n").filter((l) => /select 1000 score rows/.test(l));
}

const app = await startApp();
try {
  await waitFor(() => app.invoke("plugin:sql|load", { db: "sqlite:plexad.db" }).then((r) => r.ok), { message: "load" });
  const page = await app.execAsync(
    async (rows, query, runs) => {
      const post = (cmd, args) => window.__plexadromeIpc.post(JSON.stringify({ cmd, args }));
      const db = "sqlite:plexad.db";
      const values = [];
      const tuples = [];
      for (let i = 0; i < rows; i++) {
        tuples.push("(?, ?, ?, ?, ?, ?)");
        values.push(String(7_000_000_000_000_000_000n + BigInt(i)), `player-${i % 37}`, "bench-game", 1234567890123 + i, "score", i * 7);
      }
      const seeded = JSON.parse(
        await post("plugin:sql|execute", {
          db,
          query: `insert into scores (snowflake, player, game, unit_id, unit_type, datum) values ${tuples.join(", ")}`,
          values,
        }),
      );
      if (!seeded.ok) throw new Error(seeded.error);

      const call = [],
        text = [],
        echo = [];
      let bytes = 0;
      for (let r = 0; r < 5; r++) await post("plugin:sql|select", { db, query, values: [] });
      for (let r = 0; r < runs; r++) {
        let t = performance.now();
        const reply = await post("plugin:sql|select", { db, query, values: [] });
        text.push(performance.now() - t);
        const env = JSON.parse(reply);
        call.push(performance.now() - t);
        if (!env.ok || env.value.length !== rows) throw new Error("short answer");
        bytes = reply.length;
      }
      // The bridge alone: the host's greet answers a text as long as the select's answer.
      const name = "x".repeat(bytes - 40);
      for (let r = 0; r < runs; r++) {
        const t = performance.now();
        const env = JSON.parse(await window.__plexadromeIpc.post(JSON.stringify({ cmd: "greet", args: { name } })));
        echo.push(performance.now() - t);
        if (!env.ok) throw new Error(env.error);
      }
      return { call, text, echo, bytes };
    },
    ROWS,
    QUERY,
    runs,
  );

  // SQLite's C API on the same file, statement prepared once, every value read.
  const file = new Database(join(app.dataDir, "plexad.db"), { readonly: true });
  const stmt = file.prepare(QUERY);
  const capi = [];
  for (let r = 0; r < 5; r++) stmt.all();
  for (let r = 0; r < runs; r++) {
    const t = performance.now();
    const rows = stmt.all();
    capi.push(performance.now() - t);
    if (rows.length !== ROWS) throw new Error("short C API read");
  }
  file.close();

  // The page's clock ticks in whole milliseconds: the mean (sum / runs) carries the fraction.
  const mean = (v) => v.reduce((a, b) => a + b, 0) / v.length;
  const base = median(capi);
  const nativeCapi = native ? Number(native[0].trim().split(/\s+/).slice(-4)[0]) : NaN;
  console.log(`plugin:sql|select of ${ROWS} score rows from the page, ${runs} runs (answer ${page.bytes} bytes)`);
  console.log(`  ${"".padEnd(46)} median ms   mean ms   x Node C API   x native C API`);
  const row = (label, v) =>
    console.log(
      `  ${label.padEnd(46)} ${median(v).toFixed(2).padStart(9)} ${mean(v).toFixed(2).padStart(9)} ${(median(v) / base).toFixed(2).padStart(13)}x ${(median(v) / nativeCapi).toFixed(2).padStart(15)}x`,
    );
  row("page: call to parsed rows (what invoke does)", page.call);
  row("page: call to envelope text", page.text);
  row("page: greet, text as long both up and back", page.echo);
  row("C API on the same file (better-sqlite3)", capi);
  if (native) {
    console.log("native plugin benchmark, same run (build/sql_plugin_bench):");
    for (const l of native) console.log(`  ${l.trim()}`);
  } else {
    console.log(`native plugin benchmark not found at ${nativeBench}`);
  }
} finally {
  await app.stop();
}
