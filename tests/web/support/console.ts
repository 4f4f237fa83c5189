import { vi, type MockInstance } from "vitest";

export interface ConsoleSpies {
  log: MockInstance<typeof console.log>;
  warn: MockInstance<typeof console.warn>;
  error: MockInstance<typeof console.error>;
  /** Every console.log line that is a plain text (the query log among them). */
  logTexts(): string[];
  /** The first arguments of every console.error call. */
  errorTexts(): unknown[];
}

/** Silences the console for a test and keeps what was written, for assertions. */
export function quietConsole(): ConsoleSpies {
  const log = vi.spyOn(console, "log").mockImplementation(() => {});
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  const error = vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "time").mockImplementation(() => {});
  vi.spyOn(console, "timeEnd").mockImplementation(() => {});
  // A spy made in an earlier test of the file is handed back as it is: start it afresh.
  for (const spy of [log, warn, error]) spy.mockClear();
  return {
    log,
    warn,
    error,
    logTexts: () => log.mock.calls.filter((c) => c.length === 1 && typeof c[0] === "string").map((c) => c[0]),
    errorTexts: () => error.mock.calls.map((c) => c[0]),
  };
}
