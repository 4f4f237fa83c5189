import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useGameStore } from "../../../../web/data";
import { displayEditsSettled } from "../../../../web/features/scoreboard/displayList";
import { ViewGameLaunch } from "../../../../web/features/scoreboard/ViewGameLaunch";
import { installDomShims } from "../../support/dom";
import type { TestBridge } from "../../support/sqlBridge";
import { baseData, GAME, gameRecord, loadStores, seedGame, withCardTestBridge } from "./fixtures";

installDomShims();
const testBridge = withCardTestBridge();
let bridge: TestBridge;

// A resize observer that the test fires by hand.
const observers: { callback: () => void; targets: Element[] }[] = [];
class FakeResizeObserver {
  entry: { callback: () => void; targets: Element[] };
  constructor(callback: () => void) {
    this.entry = { callback, targets: [] };
    observers.push(this.entry);
  }
  observe(target: Element) {
    this.entry.targets.push(target);
  }
  unobserve() {}
  disconnect() {
    this.entry.targets = [];
  }
}

beforeEach(() => {
  bridge = testBridge();
  observers.length = 0;
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
});
afterEach(() => vi.unstubAllGlobals());

const frames = () => [...document.querySelectorAll<HTMLElement>("[data-display-frame]")];
const sizes = () => frames().map((f) => [f.style.width, f.style.height]);

async function strip(displays = [{ title: "A" }, { title: "B", category: "slide" as const }]) {
  seedGame(bridge, baseData({ displays }));
  await loadStores();
  const game = useGameStore.getState().games[0];
  return render(
    <ViewGameLaunch gameData={game}>
      <p>score entry here</p>
    </ViewGameLaunch>,
  );
}

function resizeWrappers(clientHeight: number) {
  for (const w of document.querySelectorAll("[data-card-wrapper]")) Object.defineProperty(w, "clientHeight", { value: clientHeight, configurable: true });
  act(() => observers.forEach((o) => o.targets.length > 0 && o.callback()));
}

describe("ViewGameLaunch", () => {
  it("one card per display in order, all as tall as a wrapper less its padding, measured again on resize", async () => {
    await strip();
    expect(frames().map((f) => f.dataset.displayIndex)).toEqual(["0", "1"]);
    // Not measured yet in a page without layout: 0 until the wrappers report a size.
    expect(sizes()).toEqual([
      ["0px", "0px"],
      ["0px", "0px"],
    ]);
    resizeWrappers(280);
    expect(sizes()).toEqual([
      ["372px", "248px"],
      ["372px", "248px"],
    ]);
    resizeWrappers(380);
    expect(sizes()).toEqual([
      ["522px", "348px"],
      ["522px", "348px"],
    ]);
    expect(screen.getByText("score entry here")).toBeInTheDocument();
  });

  it("the wheel scrolls the strip sideways through a listener that may cancel it, until the tab goes", async () => {
    const add = vi.spyOn(HTMLElement.prototype, "addEventListener");
    const view = await strip();
    const viewport = document.querySelector("[data-launch-strip]")!.closest("[data-radix-scroll-area-viewport]") as HTMLElement;
    expect(add).toHaveBeenCalledWith("wheel", expect.any(Function), { passive: false });
    let left = 0;
    Object.defineProperty(viewport, "scrollLeft", { get: () => left, set: (v) => (left = v), configurable: true });
    const wheel = new WheelEvent("wheel", { deltaY: 120, cancelable: true, bubbles: true });
    viewport.dispatchEvent(wheel);
    viewport.dispatchEvent(new WheelEvent("wheel", { deltaY: -20, cancelable: true, bubbles: true }));
    expect(wheel.defaultPrevented).toBe(true);
    expect(left).toBe(100);
    const remove = vi.spyOn(viewport, "removeEventListener");
    view.unmount();
    expect(remove).toHaveBeenCalledWith("wheel", expect.any(Function));
  });

  it('"+" adds a table and a slide, and the strip follows the store', async () => {
    const user = userEvent.setup();
    await strip();
    for (const item of ["New Table", "New Slide"]) {
      await user.click(screen.getByRole("menuitem", { name: "Add display" }));
      await user.click(within(await screen.findByRole("menu")).getByRole("menuitem", { name: item }));
      await displayEditsSettled();
    }
    await waitFor(() => expect(frames()).toHaveLength(4));
    expect(useGameStore.getState().games[0].data?.displays?.map((d) => [d.title, d.category])).toEqual([
      ["A", undefined],
      ["B", "slide"],
      ["table 3", "table"],
      ["slide 4", "slide"],
    ]);
  });

  it("draws the record it was given while the store does not hold the game", async () => {
    await loadStores();
    render(<ViewGameLaunch gameData={gameRecord(baseData({ displays: [{}, {}, {}] }), "elsewhere")} />);
    expect(frames()).toHaveLength(3);
    expect(GAME).not.toBe("elsewhere");
  });
});
