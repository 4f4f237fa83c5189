// A keyboard-wedge reader is a keyboard to the system: xdotool types through the X server at
// the reader's own pace, so the page sees the gaps a real scan has (WebDriver's keys come far
// slower). A loaded machine can still hold xdotool up between keys, so each scan is judged by
// the gaps the page saw (the events' own time stamps, which the reader goes by): one that keeps
// the reader's timing must be read, and one that does not is tried again.
import { execFileSync } from "node:child_process";
import { sleep, waitFor } from "./harness.mjs";

/**
 * Scans `code` (lower case: xdotool types a capital with Shift, a named key that spoils a
 * burst) into the window titled `windowTitle`, whose page has the reader armed. `disarmed()`
 * tells that the reader took the code; `rearm()` arms it again after a spoiled scan (the keys
 * went into the field as typing; the field is emptied here). Answers the gaps of every try.
 */
export async function scanThroughX(app, { code, windowTitle = "Plexadrome", disarmed, rearm, tries = 6 }) {
  // The reader types into the window with the keyboard focus.
  const [target] = execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${windowTitle}$`], { encoding: "utf8" })
    .trim()
    .split("\n");
  execFileSync("xdotool", ["windowfocus", target]);
  await app.exec(() => {
    window.__scanKeys = [];
    window.addEventListener("keydown", (e) => window.__scanKeys.push(e.timeStamp), true);
  });
  const seen = [];
  for (let attempt = 0; attempt < tries; attempt++) {
    await sleep(400); // the idle lead before a scan
    const from = await app.exec(() => window.__scanKeys.length);
    execFileSync("xdotool", ["type", "--delay", "16", code]);
    execFileSync("xdotool", ["key", "Return"]);
    await waitFor(async () => (await app.exec(() => window.__scanKeys.length)) >= from + code.length + 1, { message: "the scan's keys" });
    const t = (await app.exec(() => window.__scanKeys)).slice(from);
    const gaps = t.slice(1, code.length).map((at, i) => Math.round(at - t[i]));
    seen.push(gaps);
    // Rounded gaps within 1 ms of a bound give no verdict.
    if (gaps.every((g) => g >= 4 && g <= 29)) {
      await waitFor(disarmed, { message: `the reader disarmed by a scan with gaps ${gaps.join(",")} ms` });
      return seen;
    }
    if (await disarmed()) return seen;
    execFileSync("xdotool", ["key", "ctrl+a", "BackSpace"]);
    await rearm();
  }
  throw new Error(`no scan kept the reader's timing: ${JSON.stringify(seen)}`);
}
