// Page-to-host round trip of `greet` and cold start to the controller's first render, each
// beside a bare WebKitGTK window of the same build (bench/native/bare_webview_bench.cpp) that
// answers the same message with a fixed reply and loads the same index.html from dist/.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" node bench/web/ipc_startup.bench.mjs [calls] [starts]
import { startApp, repoRoot, hostBinary, waitFor } from "../../tests/e2e/harness.mjs";
import { join } from "node:path";

const CALLS = Number(process.argv[2] ?? 2000);
const STARTS = Number(process.argv[3] ?? 7);
const bare = process.env.BARE_BIN ?? join(repoRoot, "build", "bare_webview_bench");
const dist = join(repoRoot, "dist");

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

function roundTrip(app, viaHost, n) {
  return app.execAsync(
    async (n, viaHost) => {
      const post = viaHost ? (m) => window.__plexadromeIpc.post(m) : (m) => window.webkit.messageHandlers.bare.postMessage(m);
      const msg = JSON.stringify({ cmd: "greet", args: { name: "Ada" } });
      for (let i = 0; i < 50; i++) JSON.parse(await post(msg)); // warm-up
      // The page's clock is coarse (about 1 ms), so calls are timed in batches of 50 and the
      // median is taken over the batches' per-call times.
      const batch = 50;
      const times = [];
      for (let b = 0; b < n / batch; b++) {
        const t = performance.now();
        for (let i = 0; i < batch; i++) {
          const env = JSON.parse(await post(msg));
          if (!env.ok) throw new Error("unexpected answer");
        }
        times.push((performance.now() - t) / batch);
      }
      times.sort((a, b) => a - b);
      return times[times.length >> 1];
    },
    n,
    viaHost,
  );
}

async function startOnce(kind) {
  const opts = kind === "host" ? { waitForPage: false } : { waitForPage: false, binary: bare, env: { BARE_DIST: dist } };
  const app = await startApp(opts);
  await waitFor(() => app.exec(() => !!document.getElementById("root")?.firstChild), { interval: 5, timeout: 20000 });
  const ms = performance.now() - app.sessionRequestedAt;
  return { app, ms };
}

const results = { host: { starts: [], rtt: [] }, bare: { starts: [], rtt: [] } };
for (let i = 0; i < STARTS; i++) {
  for (const kind of i % 2 ? ["bare", "host"] : ["host", "bare"]) {
    const { app, ms } = await startOnce(kind);
    results[kind].starts.push(ms);
    if (i < 3) results[kind].rtt.push(await roundTrip(app, kind === "host", CALLS));
    await app.stop();
  }
}

const fmt = (x) => x.toFixed(3);
const rttHost = median(results.host.rtt);
const rttBare = median(results.bare.rtt);
const stHost = median(results.host.starts);
const stBare = median(results.bare.starts);
console.log(`host binary: ${hostBinary}`);
console.log(`greet round trip, ${CALLS} calls per run in batches of 50, median batch (median over 3 runs):`);
console.log(`  plexadrome ${fmt(rttHost)} ms   bare handler ${fmt(rttBare)} ms   ratio ${(rttHost / rttBare).toFixed(2)}x (target <= 1.3x)`);
console.log(`cold start to first render of index.html, median of ${STARTS}:`);
console.log(`  plexadrome ${stHost.toFixed(0)} ms   bare window ${stBare.toFixed(0)} ms   ratio ${(stHost / stBare).toFixed(2)}x (target <= 1.3x)`);
