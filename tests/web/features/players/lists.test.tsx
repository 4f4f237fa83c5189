import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useExperienceStore, usePlayerStore, type Player } from "../../../../web/data";
import { PlayerListItem } from "../../../../web/features/players/PlayerListItem";
import { ViewPlayer } from "../../../../web/features/players/ViewPlayer";
import { ViewPlayers } from "../../../../web/features/players/ViewPlayers";
import { generatedAvatar } from "../../../../web/ui/avatar";
import { quietConsole } from "../../support/console";
import { harness, installStoreHarness, seedPlayer } from "../../support/storeHarness";

installStoreHarness();

describe("players list", () => {
  beforeEach(() => {
    seedPlayer("Zed", "1001");
    seedPlayer("alice", "1002");
    seedPlayer("Abbey", "1003", { alternateIds: { badge: "C0FFEE12" } });
  });

  const shownNames = () => screen.getAllByRole("heading", { level: 3 }).map((h) => h.textContent);
  const letters = () => [...document.querySelectorAll("[data-letter]")].map((e) => e.getAttribute("data-letter"));

  it("lists in the database's order with a separator whenever the letter changes", async () => {
    render(<ViewPlayers />);
    await screen.findByText("alice");
    expect(shownNames()).toEqual(["Abbey", "Zed", "alice"]);
    expect(letters()).toEqual(["A", "Z", "A"]);
  });

  it.each([
    ["ab", ["Abbey"], ["A"]],
    ["c0ffee", ["Abbey"], ["A"]],
    ["100", ["Abbey", "Zed", "alice"], ["A", "Z", "A"]],
    ["e", ["Abbey", "Zed", "alice"], ["A", "Z", "A"]],
    ["z", ["Zed"], ["Z"]],
  ])("search %j keeps %j", async (text, names, expectedLetters) => {
    const user = userEvent.setup();
    render(<ViewPlayers />);
    await screen.findByText("alice");
    await user.type(screen.getByPlaceholderText("Player Name or ID"), text);
    expect(shownNames()).toEqual(names);
    expect(letters()).toEqual(expectedLetters);
  });

  it("shows the empty text when nothing matches and keeps the search row", async () => {
    const user = userEvent.setup();
    render(<ViewPlayers />);
    await screen.findByText("alice");
    await user.type(screen.getByPlaceholderText("Player Name or ID"), "nobody");
    expect(screen.getByText("No items to display")).toBeInTheDocument();
    expect(screen.getByText("Create New Player")).toBeInTheDocument();
  });

  it("opens the stored record, without the list's additions", async () => {
    const user = userEvent.setup();
    render(<ViewPlayers />);
    await user.click(await screen.findByText("Abbey"));
    const { view, selected } = useExperienceStore.getState().experience;
    expect(view).toBe("player");
    const chosen = (selected as { player: Player }).player;
    expect(chosen).toBe(usePlayerStore.getState().players[0]);
    expect(chosen.data).toEqual({ alternateIds: { badge: "C0FFEE12" } });
    expect("handleClick" in chosen).toBe(false);
  });

  it("arming the search only changes its look", async () => {
    const user = userEvent.setup();
    render(<ViewPlayers />);
    await screen.findByText("alice");
    const field = screen.getByPlaceholderText("Player Name or ID");
    await user.click(screen.getByRole("button", { name: "Arm reader" }));
    expect(field).toHaveAttribute("data-armed", "true");
    await user.click(screen.getByRole("button", { name: "Disarm reader" }));
    expect(field).not.toHaveAttribute("data-armed");
  });

  it("shows the store's error in place of the list", async () => {
    harness.bridge.failOn("plugin:sql|select", "no such table");
    render(<ViewPlayers />);
    expect(await screen.findByText("Error: Failed to fetch players")).toBeInTheDocument();
  });
});

describe("player avatars", () => {
  const item = (avatarImage?: string) =>
    ({
      id: 1,
      snowflake: "1001",
      name: "Zed",
      data: { avatarImage, newLetter: null },
      created_at: null,
      updated_at: null,
    }) as Parameters<typeof PlayerListItem>[0]["item"];

  it("ignores an answer that arrives after the picture changed", async () => {
    const answers: Record<string, (v: string) => void> = {};
    harness.bridge.handle("get_background_image_data", (a) => new Promise((r) => (answers[a.fileName as string] = r)));
    const { rerender } = render(<PlayerListItem item={item("old.png")} />);
    await vi.waitFor(() => expect(answers["old.png"]).toBeDefined());
    rerender(<PlayerListItem item={item("new.png")} />);
    await vi.waitFor(() => expect(answers["new.png"]).toBeDefined());
    answers["new.png"]("data:image/png;base64,TkVX");
    await vi.waitFor(() => expect(screen.getByAltText("avatar")).toHaveAttribute("src", "data:image/png;base64,TkVX"));
    answers["old.png"]("data:image/png;base64,T0xE");
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.getByAltText("avatar")).toHaveAttribute("src", "data:image/png;base64,TkVX");
  });

  it.each([
    ["no picture", undefined],
    ["a missing file", "gone.png"],
  ])("falls back to the generated picture for %s", async (_, avatar) => {
    const spies = quietConsole();
    harness.bridge.failOn("get_background_image_data", 'Image file not found: "gone.png"');
    render(<PlayerListItem item={item(avatar)} />);
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.getByAltText("avatar")).toHaveAttribute("src", generatedAvatar("1001", 80));
    if (avatar) expect(spies.error).toHaveBeenCalledWith("Failed to load player avatar:", "gone.png", 'Image file not found: "gone.png"');
  });

  it("uses a stored data URL unchanged, without asking the host", () => {
    render(<PlayerListItem item={item("data:image/gif;base64,R0lG")} />);
    expect(screen.getByAltText("avatar")).toHaveAttribute("src", "data:image/gif;base64,R0lG");
    expect(harness.bridge.calls.filter((c) => c.cmd === "get_background_image_data")).toEqual([]);
  });

  it("leaves the placeholder in the player view when the file is missing", async () => {
    const spies = quietConsole();
    harness.bridge.failOn("get_background_image_data", "Image file not found");
    seedPlayer("Zed", "1001", { avatarImage: "gone.png" });
    act(() =>
      useExperienceStore.getState().setExpSelected({
        player: { id: 1, snowflake: "1001", name: "Zed", data: { avatarImage: "gone.png" }, created_at: null, updated_at: null },
      }),
    );
    render(<ViewPlayer />);
    await vi.waitFor(() => expect(spies.error).toHaveBeenCalledWith("Failed to load player image:", "gone.png", "Image file not found"));
    expect(screen.getByTestId("avatar-placeholder")).toBeInTheDocument();
    expect(screen.getByText("Included in Games")).toBeInTheDocument();
  });
});
