import { useEffect, useState, type RefObject } from "react";

/** Cards drawn beyond each edge of the strip's view, so a short scroll shows drawn cards at once. */
const OVERSCAN = 2;
/** Drawn before the strip has measured its cards. */
const FIRST = 4;

/**
 * Which cards of the launch strip to draw, `from` up to (not including) `to`: those in or near
 * the strip's view. Every card is a live preview with its own readers and timer; a game of ten
 * thousand displays must cost the page the few cards it shows, not ten thousand previews. `slot`
 * is one card's width with its padding, 0 until measured.
 */
export function useCardsInView(viewport: RefObject<HTMLDivElement | null>, slot: number, count: number): { from: number; to: number } {
  const [view, setView] = useState({ left: 0, width: 0 });
  useEffect(() => {
    const element = viewport.current;
    if (!element) return;
    const read = () =>
      setView((v) => (v.left === element.scrollLeft && v.width === element.clientWidth ? v : { left: element.scrollLeft, width: element.clientWidth }));
    read();
    element.addEventListener("scroll", read, { passive: true });
    const observer = new ResizeObserver(read);
    observer.observe(element);
    return () => {
      element.removeEventListener("scroll", read);
      observer.disconnect();
    };
  }, [viewport]);
  if (slot <= 0 || view.width <= 0) return { from: 0, to: Math.min(count, FIRST) };
  const from = Math.max(0, Math.floor(view.left / slot) - OVERSCAN);
  const to = Math.min(count, Math.ceil((view.left + view.width) / slot) + OVERSCAN + 1);
  return { from: Math.min(from, to), to };
}
