import { useCallback, useState } from "react";

export const STEP = 50;

/**
 * How many entries of a long list a form draws: a step at first, a step more each time the marker
 * after the drawn ones comes into sight (draw it again, keyed by the count, after each step). A
 * stored list of any length costs the page what it shows, not what it holds.
 */
export function useStepwise(
  count: number,
  step = STEP,
): { shown: number; marker: (element: HTMLElement | null) => (() => void) | undefined; reveal(upTo: number): void } {
  const [shown, setShown] = useState(step);
  const marker = useCallback(
    (element: HTMLElement | null) => {
      if (!element || typeof IntersectionObserver === "undefined") return undefined;
      const observer = new IntersectionObserver((entries) => {
        if (entries.some((e) => e.isIntersecting)) setShown((s) => s + step);
      });
      observer.observe(element);
      return () => observer.disconnect();
    },
    [step],
  );
  const reveal = useCallback((upTo: number) => setShown((s) => Math.max(s, upTo)), []);
  return { shown: Math.min(shown, count), marker, reveal };
}
