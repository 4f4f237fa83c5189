// The app's processes as the benchmarks read them from /proc: the web processes under the host,
// and what each has used.
import { readFileSync } from "node:fs";

export { webProcesses } from "../../tests/e2e/harness.mjs";

/**
 * CPU time (user + system) so far, in ms, of the process or thread whose stat file this is
 * (USER_HZ 100); NaN once it is gone. Load on a shared machine stretches wall times, much less
 * the work done.
 */
export function cpuMs(statPath) {
  try {
    const s = readFileSync(statPath, "utf8");
    const f = s.slice(s.lastIndexOf(")") + 2).split(" ");
    return (Number(f[11]) + Number(f[12])) * (1000 / 100);
  } catch {
    return Number.NaN;
  }
}

/** A process's resident memory in MiB. */
export const rssMiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;
