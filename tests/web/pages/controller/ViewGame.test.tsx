import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useExperienceStore, useGameStore, type Game } from "../../../../web/data";
import { gameDesignBodies } from "../../../../web/pages/controller/gameDesign";
import { ViewGame } from "../../../../web/pages/controller/ViewGame";
import { installDomShims } from "../../support/dom";
import { baseData, gameRecord, loadStores, seedGame, withCardTestBridge } from "../../features/scoreboard/fixtures";

installDomShims();
const testBridge = withCardTestBridge();

let game: Game;
beforeEach(async () => {
  seedGame(testBridge(), baseData());
  await loadStores();
  game = useGameStore.getState().games[0];
  const experience = useExperienceStore.getState();
  experience.setExpSelected({ game });
  experience.setExpView("game");
});

const selectedTiles = () => screen.queryAllByRole("button", { pressed: true }).map((b) => b.getAttribute("aria-label"));

describe("ViewGame", () => {
  it("shows five tabs in order, Launch chosen with the strip and score entry; a press anywhere on a tile chooses it", () => {
    vi.spyOn(gameDesignBodies, "media").mockReturnValue(<p>media form</p>);
    render(<ViewGame />);
    expect([...document.querySelectorAll("[data-tab]")].map((t) => t.textContent)).toEqual(["Launch", "Styles", "Media", "Layout", "Mechanics"]);
    expect(selectedTiles()).toEqual(["Launch"]);
    expect(document.querySelector("[data-launch-strip]")).not.toBeNull();
    expect(document.querySelector("[data-score-entry]")).not.toBeNull();

    fireEvent.click(screen.getByText("Media"));
    expect(useExperienceStore.getState().experience.subView).toBe("media");
    expect(selectedTiles()).toEqual(["Media"]);
    expect(screen.getByText("media form")).toBeInTheDocument();
    expect(document.querySelector("[data-launch-strip]")).toBeNull();
  });

  it("the display configuration highlights no tab; an unknown tab shows an empty body", () => {
    vi.spyOn(gameDesignBodies, "displayConfig").mockReturnValue(<p>display form</p>);
    render(<ViewGame />);
    act(() => useExperienceStore.getState().setExpSubView("displayConfig"));
    expect(selectedTiles()).toEqual([]);
    expect(screen.getByText("display form")).toBeInTheDocument();
    act(() => useExperienceStore.setState((s) => ({ experience: { ...s.experience, subView: "toString" as never } })));
    expect(selectedTiles()).toEqual([]);
    expect(document.querySelector("section")?.childElementCount).toBe(0);
  });

  it("is built afresh for a renamed game, a half-typed search dropped; other changes keep it", () => {
    render(<ViewGame />);
    const search = () => screen.getByPlaceholderText<HTMLInputElement>("Search players...");
    fireEvent.change(search(), { target: { value: "Ad" } });
    act(() => useExperienceStore.getState().setExpSelected({ game: { ...game, description: "new text" } }));
    expect(search().value).toBe("Ad");
    act(() => useExperienceStore.getState().setExpSelected({ game: { ...game, name: "Renamed" } }));
    expect(search().value).toBe("");
    fireEvent.change(search(), { target: { value: "Ad" } });
    act(() => useExperienceStore.getState().setExpSelected({ game: gameRecord(baseData(), "7", 2) }));
    expect(search().value).toBe("");
  });
});
