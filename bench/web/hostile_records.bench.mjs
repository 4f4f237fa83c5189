// The controller web process's memory over hostile game records: each record opened in the game
// view and every tab, in a fresh app, against a plain record measured the same way in the same
// run (the baseline); then one app that opens every record, round after round, as a long evening
// of edits would.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/web/hostile_records.bench.mjs [rounds]
//
// Uses the end-to-end harness (the built host at build/plexadrome, or PLEXADROME_BIN). A record
// that takes the web process past CAP_MIB (default 3000) of resident memory has it killed (the
// machine is shared) and is reported as such. ONLY=name,name picks records, SKIP=name,name leaves
// some out, PARTS=records or PARTS=evening runs one of the two parts, TABS=main,styles picks tabs.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { startApp, sleep } from "../../tests/e2e/harness.mjs";
import { openDatabase } from "../../tests/e2e/scoreboard.mjs";

const ROUNDS = Number(process.argv[2] ?? 3);
const CAP = Number(process.env.CAP_MIB ?? 3000);
// TABS=main,mechanics visits only those tabs (to tell which one a peak belongs to).
const TABS = process.env.TABS?.split(",") ?? ["main", "styles", "media", "layout", "mechanics", "displayConfig"];

const deep = (n) => "[".repeat(n) + "1" + "]".repeat(n);
const unit = (i) => `{"id":${1730000000000000 + i},"name":"u${i}","type":"score"}`;
const display = (i) => `{"title":"D${i}","rows":5,"category":"table","filteredUnits":[]}`;
const design = ({ extra = "", displays = `[${display(0)}]`, units = `[${unit(0)}]` } = {}) =>
  `{"theme":"default","mechanics":{"units":${units}},"displays":${displays}${extra}}`;

// The hostile set: deep nesting, huge lists, many keys, huge texts, wrong types, huge row
// counts, many displays and units.
const records = {
  plain: design(),
  deepDisplay: design({ displays: `[{"title":"T","rows":5,"category":"table","deep":${deep(100_000)}}]` }),
  deepUnit: design({ units: `[{"id":1,"name":"p","type":"score","deep":${deep(100_000)}}]` }),
  hugeArray: design({ extra: `,"extra":[${Array.from({ length: 2_000_000 }, (_, i) => i).join(",")}]` }),
  manyKeys: design({ extra: `,"extra":{${Array.from({ length: 300_000 }, (_, i) => `"k${i}":${i}`).join(",")}}` }),
  hugeTitle: design({ displays: `[{"title":"${"W".repeat(20_000_000)}","rows":5,"category":"table"}]` }),
  // Another program's 20 MB of notes that no screen shows.
  bigNotes: design({ extra: `,"notes":"${"n".repeat(20_000_000)}"` }),
  wrongTypes: `{"theme":5,"colors":"red","fonts":[1],"media":"m","placement":7,"mechanics":{"units":"points"},"displays":"High"}`,
  rows1e9: design({ displays: `[{"title":"T","rows":1000000000,"category":"table"}]` }),
  rows1e308: design({ displays: `[{"title":"T","rows":1e308,"category":"table"}]` }),
  manyDisplays: design({ displays: `[${Array.from({ length: 10_000 }, (_, i) => display(i)).join(",")}]` }),
  manyUnits: design({ units: `[${Array.from({ length: 10_000 }, (_, i) => unit(i)).join(",")}]` }),
  manyFiltered: design({
    displays: `[{"title":"T","rows":5,"category":"table","filteredUnits":[${Array.from({ length: 100_000 }, (_, i) => `"${i}"`).join(",")}]}]`,
  }),
  hugeMarkdown: design({ displays: `[${display(0)},{"title":"S","category":"slide","markdown":"${"word ".repeat(4_000_000)}"}]` }),
};
const only = process.env.ONLY?.split(",");
const skip = process.env.SKIP?.split(",") ?? [];
const parts = process.env.PARTS?.split(",") ?? ["records", "evening"];
const chosen = Object.entries(records).filter(([name]) => (!only || only.includes(name) || name === "plain") && !skip.includes(name));

const webProcesses = (host) =>
  execFileSync("ps", ["-o", "pid=,comm=", "--ppid", String(host)], { encoding: "utf8" })
    .trim()
    .split("\n")
    .map((l) => l.trim().split(/\s+/))
    .filter(([, c]) => c?.startsWith("WebKitWebProces"))
    .map(([p]) => Number(p));
const memory = (pid) => {
  try {
    const s = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return { rss: Number(/Rss:\s+(\d+)/.exec(s)[1]) / 1024, pss: Number(/Pss:\s+(\d+)/.exec(s)[1]) / 1024 };
  } catch {
    return { rss: NaN, pss: NaN };
  }
};

/** Polls the process every 100 ms for its peak PSS; kills it past the cap. */
function watch(pid) {
  const state = { peak: 0, killed: false, on: true };
  state.done = (async () => {
    while (state.on) {
      const m = memory(pid);
      if (m.pss > state.peak) state.peak = m.pss;
      if (m.rss > CAP) {
        state.killed = true;
        state.on = false;
        try {
          process.kill(pid, "SIGKILL");
        } catch {
          // Ended already.
        }
      }
      await sleep(100);
    }
  })();
  return state;
}

async function startWith(texts) {
  // A loaded machine may take a while to draw the first page.
  const app = await startApp({ waitForPage: false });
  await app.waitForPage(120000);
  await app.setScriptTimeout(300000);
  const file = await openDatabase(app);
  const put = file.prepare("insert into games (snowflake, name, description, data, roster) values (?, ?, '', ?, null)");
  texts.forEach(([name, text], i) => put.run(String(4200 + i), name, text));
  file.close();
  await app.execAsync(async () => {
    const d = await window.__dataLayer();
    d.clearGamesCache();
    await d.useGameStore.getState().fetchGames();
  });
  await sleep(1000);
  const pid = webProcesses(app.hostPid())
    .map((p) => [p, memory(p).rss])
    .sort((a, b) => b[1] - a[1])[0][0];
  return { app, pid };
}

/** Opens the record in the game view and every tab in turn (each drawn, then a frame); back home. */
async function visit(app, name) {
  const failures = [];
  for (const tab of TABS) {
    const r = await app
      .execAsync(
        async (n, t) => {
          const d = await window.__dataLayer();
          const x = d.useExperienceStore.getState();
          x.setExpSelected({ game: d.useGameStore.getState().games.find((g) => g.name === n) });
          x.setExpView("game");
          if (t === "displayConfig") x.setExpSubSelected(0);
          if (t !== "main") x.setExpSubView(t);
          await new Promise((r) => setTimeout(r, 300));
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          return document.body.innerText.includes("Something went wrong") ? "failed" : "ok";
        },
        name,
        tab,
      )
      .catch((e) => `error (${e.message.slice(0, 40)})`);
    if (r !== "ok") failures.push(`${tab} ${r}`);
  }
  await app.execAsync(async () => (await window.__dataLayer()).useExperienceStore.getState().setExpView("home")).catch(() => {});
  return failures;
}

const mb = (n) => `${n.toFixed(0).padStart(5)} MiB`;

const results = [];
if (parts.includes("records")) console.log(`one fresh app per record; peak and settled PSS of the controller's web process (cap ${CAP} MiB RSS)`);
for (const [name, text] of parts.includes("records") ? chosen : []) {
  const { app, pid } = await startWith([[name, text]]);
  try {
    const start = memory(pid).pss;
    const w = watch(pid);
    const t0 = Date.now();
    const failures = w.killed ? [] : await visit(app, name);
    const seconds = (Date.now() - t0) / 1000;
    await sleep(2000);
    w.on = false;
    await w.done;
    const end = memory(pid).pss;
    results.push({ name, size: text.length / 1e6, start, peak: w.peak, end, seconds, failures, killed: w.killed });
  } finally {
    await app.stop();
  }
}
const base = results.find((r) => r.name === "plain");
// Beyond the plain record's peak, per MB of the record's JSON text: what the page holds for its data.
if (base) console.log("record        data       at start    peak        settled     peak/plain  (peak-plain)/data  tabs");
for (const r of base ? results : []) {
  const perData = r.size >= 0.1 ? `${((r.peak - base.peak) / r.size).toFixed(1).padStart(12)}x` : "            -";
  const state = r.killed ? `killed past ${CAP} MiB` : r.failures.length ? r.failures.join(", ") : `all drawn, ${r.seconds.toFixed(1)} s`;
  console.log(
    `${r.name.padEnd(13)} ${r.size.toFixed(1).padStart(5)} MB  ${mb(r.start)}  ${mb(r.peak)}  ${mb(r.end)}  ${(r.peak / base.peak).toFixed(2).padStart(8)}x  ${perData}  ${state}`,
  );
}

// The long evening: one app holding every record, each opened in every tab, round after round
// (the 20 MB slide is left out: its preview alone takes minutes, see the table above).
async function evening(texts) {
  console.log(`\none app, ${texts.length} records each opened in every tab, ${ROUNDS} rounds: PSS after each round`);
  const { app, pid } = await startWith(texts);
  try {
    const line = [`start ${mb(memory(pid).pss)}`];
    const w = watch(pid);
    for (let round = 1; round <= ROUNDS && !w.killed; round++) {
      for (const [name] of texts) await visit(app, name);
      await sleep(2000);
      line.push(`round ${round} ${mb(memory(pid).pss)}`);
    }
    w.on = false;
    await w.done;
    line.push(`peak ${mb(w.peak)}${w.killed ? `, killed past ${CAP} MiB` : ""}`);
    console.log(line.join(" | "));
  } finally {
    await app.stop();
  }
}
if (parts.includes("evening")) await evening(chosen.filter(([name]) => name !== "hugeMarkdown"));
