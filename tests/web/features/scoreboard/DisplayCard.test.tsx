import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { useExperienceStore, useGameStore, type GameDisplay } from "../../../../web/data";
import { DisplayCard } from "../../../../web/features/scoreboard/DisplayCard";
import { displayEditsSettled } from "../../../../web/features/scoreboard/displayList";
import { installDomShims } from "../../support/dom";
import type { TestBridge } from "../../support/sqlBridge";
import { baseData, GAME, loadStores, seedGame, withCardTestBridge } from "./fixtures";

installDomShims();
const testBridge = withCardTestBridge();
let bridge: TestBridge;
beforeEach(() => {
  bridge = testBridge();
});

const displays: GameDisplay[] = [
  { title: "Main", rows: 5, category: "table" },
  { title: "Second", rows: 5 },
  { title: "Welcome", category: "slide", markdown: "# Hello" },
  { title: "Odd", category: "video" as GameDisplay["category"] },
];

async function card(displayIndex?: number, height?: number) {
  seedGame(bridge, baseData({ displays }));
  await loadStores();
  render(<DisplayCard game={GAME} displayIndex={displayIndex} height={height} />);
  return document.querySelector("[data-display-frame]") as HTMLElement;
}

const stored = () => JSON.parse((bridge.sqlite.prepare("select data from games").get() as { data: string }).data).displays as GameDisplay[];
const experience = () => useExperienceStore.getState().experience;

async function menuItem(user: ReturnType<typeof userEvent.setup>, name: string) {
  await user.click(screen.getByRole("menuitem", { name: "Display menu" }));
  return within(await screen.findByRole("menu")).getByRole("menuitem", { name });
}

describe("DisplayCard", () => {
  it.each([
    ["a table", 0, "[data-display-table]"],
    ["a display without a kind, as a table", 1, "[data-display-table]"],
    ["a slide", 2, "[data-display-slide]"],
  ])("previews %s in a black frame 1.5 times as wide as tall", async (_, index, preview) => {
    const frame = await card(index, 200);
    expect(frame.style.height).toBe("200px");
    expect(frame.style.width).toBe("300px");
    expect(frame.querySelector(`.display-table-${GAME} ${preview}`)).not.toBeNull();
  });

  it("another kind shows only the black frame, 300 px high by default; its buttons still work", async () => {
    const frame = await card(3);
    expect(frame.style.height).toBe("300px");
    expect(frame.querySelector("[data-display-table], [data-display-slide]")).toBeNull();
    await userEvent.setup().click(screen.getByRole("button", { name: "Preview" }));
    expect(experience()).toMatchObject({ modal: "displayTable", subSelected: 3 });
  });

  it("Edit opens the display configuration on this display of the same game", async () => {
    const user = userEvent.setup();
    await card(2);
    useExperienceStore.getState().setExpView("home");
    await user.click(await menuItem(user, "Edit"));
    expect(experience()).toMatchObject({ view: "game", subView: "displayConfig", subSelected: 2 });
    expect(experience().selected).toEqual({ game: useGameStore.getState().games[0] });
  });

  it("Delete is disabled on the first display", async () => {
    const user = userEvent.setup();
    await card(0);
    const item = await menuItem(user, "Delete");
    expect(item).toHaveAttribute("data-disabled");
    await user.click(item);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(stored()).toHaveLength(4);
  });

  it("Delete asks first: Cancel keeps the display, Delete removes it", async () => {
    const user = userEvent.setup();
    await card(1);
    await user.click(await menuItem(user, "Delete"));
    const ask = await screen.findByRole("dialog");
    expect(ask).toHaveTextContent("Delete the display Second?");
    await user.click(within(ask).getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(stored()).toHaveLength(4);

    await user.click(await menuItem(user, "Delete"));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Delete" }));
    await displayEditsSettled();
    expect(stored().map((d) => d.title)).toEqual(["Main", "Welcome", "Odd"]);
  });

  it("full screen opens the preview dialog and puts this window in full screen; a refusal keeps the dialog", async () => {
    const user = userEvent.setup();
    bridge.handle("plugin:window|set_fullscreen", () => {
      throw "window not found";
    });
    await card(2);
    await user.click(screen.getByRole("button", { name: "Full screen" }));
    await waitFor(() => expect(console.error).toHaveBeenCalledWith("Failed to toggle fullscreen:", "window not found"));
    expect(bridge.calls.find((c) => c.cmd === "plugin:window|set_fullscreen")?.args).toEqual({ label: "main", value: true });
    expect(experience()).toMatchObject({ modal: "displayTable", subSelected: 2 });
  });

  it("new window opens the display at 1024 by 800; the host's refusal of a second one is only logged", async () => {
    const user = userEvent.setup();
    let opened = 0;
    bridge.handle("create_display_window", () => {
      if (opened++ > 0) throw "a window with label display-4242-1 already exists";
      return null;
    });
    await card(1);
    await user.click(screen.getByRole("button", { name: "New window" }));
    await user.click(screen.getByRole("button", { name: "New window" }));
    await waitFor(() => expect(console.error).toHaveBeenCalledWith("Failed to open display window:", "a window with label display-4242-1 already exists"));
    expect(bridge.calls.filter((c) => c.cmd === "create_display_window").map((c) => c.args)).toEqual([
      { game: GAME, displayIndex: 1, width: 1024, height: 800 },
      { game: GAME, displayIndex: 1, width: 1024, height: 800 },
    ]);
  });

  it("without a game, new window and Edit only log", async () => {
    const user = userEvent.setup();
    await loadStores();
    render(<DisplayCard />);
    await user.click(screen.getByRole("button", { name: "New window" }));
    expect(console.error).toHaveBeenCalledWith("No game available for new window");
    await user.click(await menuItem(user, "Edit"));
    expect(console.error).toHaveBeenCalledWith("No game available for configuration");
    render(<DisplayCard game="missing" />);
    await user.click(screen.getAllByRole("menuitem", { name: "Display menu" })[1]);
    await user.click(within(await screen.findByRole("menu")).getByRole("menuitem", { name: "Edit" }));
    expect(console.error).toHaveBeenCalledWith("Game data not found");
    expect(experience().subView).toBe("main");
  });
});
