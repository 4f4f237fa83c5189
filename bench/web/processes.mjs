// The app's processes as the benchmarks read them from /proc: the web processes under the host,
// and what each has used.
import { readFileSync, readdirSync } from "node:fs";

/** The web processes under the host, to find each window's by the one that appears with it. */
export function webProcesses(root) {
  const children = new Map();
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push({ pid: Number(pid), name });
    } catch {}
  }
  const found = [];
  const walk = (pid) => {
    for (const c of children.get(pid) ?? []) {
      if (c.name.startsWith("WebKitWebProces")) found.push(c.pid);
      walk(c.pid);
    }
  };
  walk(root);
  return found;
}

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
