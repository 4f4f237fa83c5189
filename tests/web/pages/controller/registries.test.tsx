import { act, render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useExperienceStore, type ExpModal, type ExpView } from "../../../../web/data";
import { ViewMain } from "../../../../web/pages/controller/ViewMain";
import { installStoreHarness, select, seed } from "../../support/storeHarness";

installStoreHarness();

const main = () => within(screen.getByRole("main"));

describe("the controller's main views", () => {
  it.each<[string, string, string | null]>([
    ["home", "home", "Game Tables & Displays"],
    ["players", "players", "Players"],
    ["rosters", "rosters", "Rosters"],
    ["player", "player", "Included in Games"],
    ["roster", "roster", "Participants"],
    ["game", "game", "Mechanics"],
    ["a view without an entry", "constructor", "Game Tables & Displays"],
  ])("%s", async (_n, view, text) => {
    act(() => useExperienceStore.setState((s) => ({ experience: { ...s.experience, view: view as ExpView } })));
    render(<ViewMain />);
    if (text === null) expect(screen.getByRole("main")).toBeEmptyDOMElement();
    else expect(await main().findByText(text)).toBeInTheDocument();
  });
});

describe("the controller's dialogs", () => {
  it.each<[string, string | null]>([
    ["newGame", "Create Game"],
    ["editGame", "Edit Game"],
    ["deleteGame", "Delete Game"],
    ["newPlayer", "Create Player"],
    ["editPlayer", "Edit Player"],
    ["deletePlayer", "Delete Player"],
    ["newRoster", "Create Roster"],
    ["editRoster", "Edit Roster"],
    ["deleteRoster", "Delete Roster"],
    ["manageAlternateIds", "Configure Alternate Ids"],
    ["capturePhoto", "Capture Photo"],
    ["displayTable", null],
    ["toString", null],
  ])("%s shows %s", async (modal, title) => {
    seed("insert into players (snowflake, name, data) values ('7', 'Ada', '{}')");
    await act(() => select("player"));
    act(() => useExperienceStore.getState().setExpModal(modal as ExpModal));
    render(<ViewMain />);
    const dialog = await screen.findByRole("dialog");
    // The dialog's own title is hidden and empty: the content shows its title itself.
    const titles = within(dialog)
      .getAllByRole("heading", { level: 2 })
      .map((h) => h.textContent)
      .filter((t) => t !== "");
    expect(titles).toEqual(title === null ? [] : [title]);
  });
});
