import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useExperienceStore, usePlayerStore, useRosterStore, type Player, type Roster } from "../../../../web/data";
import { PlayerListItem } from "../../../../web/features/players/PlayerListItem";
import { ViewPlayers } from "../../../../web/features/players/ViewPlayers";
import { ViewRoster } from "../../../../web/features/rosters/ViewRoster";
import { ViewPlayer } from "../../../../web/features/players/ViewPlayer";
import { FormSelect } from "../../../../web/ui/FormSelect";
import { ItemList } from "../../../../web/ui/ItemList";
import { generatedAvatar } from "../../../../web/ui/avatar";
import { installTestBridge, type TestBridge } from "../../support/sqlBridge";
import { quietConsole } from "../../support/console";
import { installDomShims } from "../../support/dom";

const initialExperience = useExperienceStore.getState().experience;
let bridge: TestBridge;

beforeAll(installDomShims);
beforeEach(() => {
  quietConsole();
  bridge = installTestBridge();
  useExperienceStore.setState({ experience: { ...initialExperience, selected: {} } });
  usePlayerStore.setState({ players: [], loading: false, error: null });
  useRosterStore.setState({ rosters: [], loading: false, error: null });
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
  vi.restoreAllMocks();
});

function seedPlayer(name: string, snowflake: string, data: object = {}) {
  bridge.sqlite.prepare("INSERT INTO players (snowflake, name, data) VALUES (?, ?, ?)").run(snowflake, name, JSON.stringify(data));
}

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
    bridge.failOn("plugin:sql|select", "no such table");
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
    bridge.handle("get_background_image_data", (a) => new Promise((r) => (answers[a.fileName as string] = r)));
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
    bridge.failOn("get_background_image_data", "Image file not found: \"gone.png\"");
    render(<PlayerListItem item={item(avatar)} />);
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.getByAltText("avatar")).toHaveAttribute("src", generatedAvatar("1001", 80));
    if (avatar) expect(spies.error).toHaveBeenCalledWith("Failed to load player avatar:", "gone.png", 'Image file not found: "gone.png"');
  });

  it("uses a stored data URL unchanged, without asking the host", () => {
    render(<PlayerListItem item={item("data:image/gif;base64,R0lG")} />);
    expect(screen.getByAltText("avatar")).toHaveAttribute("src", "data:image/gif;base64,R0lG");
    expect(bridge.calls.filter((c) => c.cmd === "get_background_image_data")).toEqual([]);
  });

  it("leaves the placeholder in the player view when the file is missing", async () => {
    const spies = quietConsole();
    bridge.failOn("get_background_image_data", "Image file not found");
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

describe("roster view", () => {
  function seedRoster(allow: string[], deny: string[]): Roster {
    bridge.sqlite
      .prepare("INSERT INTO rosters (snowflake, name, description, allow, deny, opt_in, opt_out) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .run("r1", "Finals", "", JSON.stringify(allow), JSON.stringify(deny), "[]", "[]");
    const roster: Roster = {
      id: 1,
      snowflake: "r1",
      name: "Finals",
      description: "",
      allow,
      deny,
      opt_in: [],
      opt_out: [],
      created_at: null,
      updated_at: null,
    };
    act(() => useExperienceStore.getState().setExpSelected({ roster }));
    return roster;
  }
  const stored = () => {
    const row = bridge.sqlite.prepare("SELECT allow, deny FROM rosters WHERE snowflake = 'r1'").get() as { allow: string; deny: string };
    return { allow: JSON.parse(row.allow), deny: JSON.parse(row.deny) };
  };

  beforeEach(() => {
    seedPlayer("Zed", "1001");
    seedPlayer("alice", "1002");
    seedPlayer("Abbey", "1003");
  });

  it("offers only players on neither list, adds the chosen one and shows the placeholder again", async () => {
    const user = userEvent.setup();
    seedRoster(["1001"], ["1002"]);
    render(<ViewRoster />);
    await screen.findByText("Zed");
    const [participantsSelect] = screen.getAllByRole("combobox", { name: "items" });
    await user.click(participantsSelect);
    const options = await screen.findAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual(["Abbey"]);
    await user.click(options[0]);
    await vi.waitFor(() => expect(stored().allow).toEqual(["1001", "1003"]));
    await vi.waitFor(() => expect(useExperienceStore.getState().experience.selected).toMatchObject({ roster: { allow: ["1001", "1003"] } }));
    expect(screen.getAllByRole("combobox", { name: "items" })[0]).toHaveTextContent("Add Player");
  });

  it("removing the last participant lets every non-banned player in", async () => {
    const user = userEvent.setup();
    seedRoster(["1001"], []);
    render(<ViewRoster />);
    const badge = (await screen.findByText("Zed")).closest("[role=button]")!;
    await user.click(badge);
    expect(await screen.findByText("All non-banned players allowed.")).toBeInTheDocument();
    expect(stored()).toEqual({ allow: [], deny: [] });
  });

  it("two quick removals both reach the database", async () => {
    const user = userEvent.setup();
    seedRoster(["1001", "1003"], ["1002"]);
    render(<ViewRoster />);
    const zed = (await screen.findByText("Zed")).closest("[role=button]")!;
    const alice = screen.getByText("alice").closest("[role=button]")!;
    await user.click(zed);
    await user.click(alice);
    await vi.waitFor(() => expect(stored()).toEqual({ allow: ["1003"], deny: [] }));
  });

  it("shows a participant that is not loaded by its snowflake", async () => {
    seedRoster(["9999"], []);
    render(<ViewRoster />);
    expect(await screen.findByText("9999")).toBeInTheDocument();
    expect(screen.getByText("No players selected.")).toBeInTheDocument();
  });
});

describe("shared controls", () => {
  it("FormSelect with resetOnSelect hands over the value and shows its placeholder again", async () => {
    const user = userEvent.setup();
    const chosen: string[] = [];
    render(
      <FormSelect
        selections={[
          { label: "One", value: "1" },
          { label: "Blank" },
        ]}
        selectPlaceholder="Pick"
        resetOnSelect
        handleSelect={(v) => chosen.push(v)}
      />,
    );
    const trigger = screen.getByRole("combobox", { name: "items" });
    await user.click(trigger);
    await user.click(await screen.findByRole("option", { name: "One" }));
    await user.click(trigger);
    await user.click(await screen.findByRole("option", { name: "Blank" }));
    expect(chosen).toEqual(["1", ""]);
    expect(trigger).toHaveTextContent("Pick");
  });

  it("FormSelect follows its defaultValue", () => {
    const selections = [
      { label: "All Players", value: "everyone" },
      { label: "Finals", value: "r1" },
    ];
    const { rerender } = render(<FormSelect selections={selections} defaultValue="everyone" />);
    expect(screen.getByRole("combobox")).toHaveTextContent("All Players");
    rerender(<FormSelect selections={[...selections]} defaultValue="r1" />);
    expect(screen.getByRole("combobox")).toHaveTextContent("Finals");
  });

  it("ItemList with no items still shows its button row", () => {
    render(
      <ItemList title="Rosters" items={[]}>
        <button type="button">Create New Roster</button>
      </ItemList>,
    );
    expect(screen.getByText("No items to display")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Create New Roster" })).toBeInTheDocument();
  });

  it("ItemList draws a default card", () => {
    render(
      <ItemList
        title="Things"
        items={[{ id: 1, name: "Thing", description: "About", created_at: "2026-01-01 10:00:00", updated_at: "2026-01-02 10:00:00" }]}
      />,
    );
    const card = screen.getByRole("listitem");
    expect(within(card).getByRole("heading")).toHaveTextContent("Thing");
    expect(card).toHaveTextContent("Date Created: 2026-01-01 10:00:00");
    expect(card).toHaveTextContent("Last Updated: 2026-01-02 10:00:00");
  });
});
