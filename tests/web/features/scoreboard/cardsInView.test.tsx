// The launch strip of a game with thousands of displays draws the cards in and near its view.
import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { useGameStore } from "../../../../web/data";
import { ViewGameLaunch } from "../../../../web/features/scoreboard/ViewGameLaunch";
import { installDomShims } from "../../support/dom";
import { baseData, loadStores, seedGame, withCardTestBridge } from "./fixtures";

installDomShims();
const testBridge = withCardTestBridge();

const observers: (() => void)[] = [];
beforeEach(() => {
  observers.length = 0;
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(callback: () => void) {
        observers.push(callback);
      }
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
});
afterEach(() => {
  vi.unstubAllGlobals();
  delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight;
});

const drawn = () => [...document.querySelectorAll<HTMLElement>("[data-display-frame]")].map((f) => Number(f.dataset.displayIndex));
const set = (element: Element, key: string, value: number) => Object.defineProperty(element, key, { value, configurable: true, writable: true });

it("a strip of 3,000 displays draws the few cards in and near its view, and follows the scroll", async () => {
  seedGame(testBridge(), baseData({ displays: Array.from({ length: 3000 }, (_, i) => ({ title: `D${i}`, category: "slide" as const, markdown: "hi" })) }));
  await loadStores();
  render(<ViewGameLaunch gameData={useGameStore.getState().games[0]} />);
  // Before the strip has measured anything, only the first cards.
  expect(drawn()).toEqual([0, 1, 2, 3]);

  // Wrappers 332 px tall: cards of 300 x 450, each slot 482 px wide; a view 1000 px wide.
  set(HTMLElement.prototype, "clientHeight", 332);
  const viewport = document.querySelector("[data-launch-strip]")!.closest("[data-radix-scroll-area-viewport]")!;
  set(viewport, "clientWidth", 1000);
  act(() => observers.forEach((o) => o()));
  expect(drawn()).toEqual([0, 1, 2, 3, 4, 5]);

  set(viewport, "scrollLeft", 482 * 2000);
  act(() => void viewport.dispatchEvent(new Event("scroll")));
  expect(drawn()).toEqual([1998, 1999, 2000, 2001, 2002, 2003, 2004, 2005]);
  // The rest of the row is kept by two spacers, so the strip scrolls as far as before.
  const strip = document.querySelector("[data-launch-strip]")!;
  expect(strip.querySelectorAll("[data-card-wrapper]")).toHaveLength(8);
  const spacers = [...strip.children].filter((c) => c.getAttribute("aria-hidden") === "true") as HTMLElement[];
  expect(spacers.map((s) => s.style.width)).toEqual([`${1998 * 482}px`, `${(3000 - 2006) * 482}px`]);
});
