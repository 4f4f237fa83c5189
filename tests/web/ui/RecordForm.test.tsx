import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { FormGame } from "../../../web/features/games/FormGame";
import { FormPlayer } from "../../../web/features/players/FormPlayer";
import { FormRoster } from "../../../web/features/rosters/FormRoster";
import { blankGame, copyOf, defaultGameData, useExperienceStore, useGameStore } from "../../../web/data";
import { count, experience, harness, installStoreHarness, row, seed, select } from "../support/storeHarness";

installStoreHarness();

const button = (name: string) => screen.findByRole("button", { name });

const storedData = {
  theme: "neon",
  colors: { background: "#111111", glow: "#00ff00" },
  displays: [
    { title: "Welcome", category: "slide", filteredUnits: [], markdown: "# Welcome\n\nHave fun", backgroundVideo: null },
    { title: "Top", category: "table", filteredUnits: ["7"], direction: "ascending", sortUnit: 7, showAvatars: true },
  ],
  mechanics: { units: [{ id: 7, name: "points", type: "score" }] },
  future: { anything: [1, 2] },
};

function seedGame(data: unknown = storedData, roster: string | null = null) {
  seed(`insert into rosters (snowflake, name, description, allow, deny, opt_in, opt_out)
          values ('31', 'Team', '', '[]', '[]', '[]', '[]');`);
  harness.bridge.sqlite
    .prepare("insert into games (snowflake, name, description, data, roster) values ('11', 'Quiz Night', 'fun', ?, ?)")
    .run(JSON.stringify(data), roster);
}

describe("titles, labels and buttons", () => {
  it.each([
    ["FormGame", "new", FormGame, "Create Game", "Game Name", "Lets' Go!"],
    ["FormGame", "edit", FormGame, "Edit Game", "Game Name", "Edit"],
    ["FormGame", "delete", FormGame, "Delete Game", "Type the name of the game to confirm deletion", "Confirm"],
    ["FormRoster", "new", FormRoster, "Create Roster", "Roster Name", "Lets' Go!"],
    ["FormRoster", "delete", FormRoster, "Delete Roster", "Type the name of the roster to confirm deletion", "Confirm"],
    ["FormPlayer", "edit", FormPlayer, "Edit Player", "Player Name", "Edit"],
    ["FormPlayer", "delete", FormPlayer, "Delete Player", "Type the name of the player to confirm deletion", "Confirm"],
    ["FormPlayer", "anything", FormPlayer, "Create Player", "Player Name", "Lets' Go!"],
  ] as const)("%s %s", async (_name, action, Form, title, label, cta) => {
    render(<Form action={action} />);
    expect(screen.getByRole("heading", { name: title })).toBeInTheDocument();
    expect(screen.getByLabelText(label)).toHaveValue("");
    expect(await button(cta)).toBeInTheDocument();
  });
});

describe("creating", () => {
  it.each([
    ["Al", "Please supply a player name.", 0],
    ["   ", null, 1],
  ])("a player named %j", async (name, message, rows) => {
    const user = userEvent.setup();
    const onSuccess = vi.fn();
    useExperienceStore.getState().setExpModal("newPlayer");
    render(<FormPlayer onSuccess={onSuccess} />);
    await user.type(screen.getByLabelText("Player Name"), name);
    await user.click(await button("Lets' Go!"));
    if (message) {
      expect(await screen.findByText(message)).toBeInTheDocument();
      expect(harness.out.error).toHaveBeenCalledWith("Error in createNewPlayer:", expect.anything());
      expect(experience().modal).toBe("newPlayer");
      expect(onSuccess).not.toHaveBeenCalled();
    } else {
      await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
      expect(experience()).toMatchObject({ view: "player", modal: "none", selected: { player: { id: 1, name: "   " } } });
      expect(harness.out.log).toHaveBeenCalledWith("SET TO THIS PLAYER", expect.objectContaining({ id: 1 }));
    }
    expect(count("players")).toBe(rows);
  });

  it("saves a new game with the default data and leaves the shared blank alone", async () => {
    const user = userEvent.setup();
    const before = copyOf(blankGame);
    render(<FormGame action="new" />);
    await user.type(screen.getByLabelText("Game Name"), "Pinball");
    await user.type(screen.getByLabelText("Description"), "Flippers");
    await user.click(await button("Lets' Go!"));
    await waitFor(() => expect(experience().modal).toBe("none"));
    expect(row("games", 1)).toMatchObject({ name: "Pinball", description: "Flippers", roster: null, data: copyOf(defaultGameData) });
    expect(experience()).toMatchObject({ view: "game", selected: { game: { id: 1, name: "Pinball" } } });
    expect(blankGame).toEqual(before);
  });

  it("shows a failed create under the name and in the button row", async () => {
    const user = userEvent.setup();
    harness.bridge.failOn("plugin:sql|execute", "disk full");
    useExperienceStore.getState().setExpModal("newGame");
    render(<FormGame action="new" />);
    await user.type(screen.getByLabelText("Game Name"), "Pinball");
    await user.click(await button("Lets' Go!"));
    const text = "Failed to create game - disk full";
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.getByText(`Error: ${text}`)).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Lets' Go!" })).toBeNull();
    expect(experience().modal).toBe("newGame");
    expect(count("games")).toBe(0);
  });
});

describe("editing", () => {
  it("saves the working copy unchanged: keys the checks do not name are kept", async () => {
    const user = userEvent.setup();
    seedGame();
    await select("game");
    const storeGame = useGameStore.getState().games[0];
    const onSuccess = vi.fn();
    render(<FormGame action="edit" onSuccess={onSuccess} />);
    await button("Edit");
    // The fetch on show replaced the list with a fresh copy; the form works on its own copy.
    const shownGame = useGameStore.getState().games[0];
    const snapshot = copyOf(shownGame);
    await user.clear(screen.getByLabelText("Game Name"));
    await user.type(screen.getByLabelText("Game Name"), "Quiz Night II");
    expect(shownGame).toEqual(snapshot);
    expect(storeGame.name).toBe("Quiz Night");
    await user.click(await button("Edit"));
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(row("games", 1)).toMatchObject({ name: "Quiz Night II", description: "fun", roster: null, data: storedData });
    expect(experience()).toMatchObject({ view: "game", modal: "none", selected: { game: { name: "Quiz Night II", data: storedData } } });
  });

  it("refuses a game whose display lacks its category and says why under the name", async () => {
    const user = userEvent.setup();
    seedGame({ displays: [{ title: "Old", filteredUnits: [] }] });
    await select("game");
    useExperienceStore.getState().setExpModal("editGame");
    render(<FormGame action="edit" />);
    await user.click(await button("Edit"));
    expect(await screen.findByText('Display 1 "Old": the kind is missing (table or slide).')).toBeInTheDocument();
    expect(experience().modal).toBe("editGame");
    expect(harness.bridge.statements.filter((s) => /^update/.test(s.query))).toEqual([]);
  });

  it("keeps the dialog open with the store's error after a failed edit", async () => {
    const user = userEvent.setup();
    seedGame();
    await select("game");
    useExperienceStore.getState().setExpModal("editGame");
    const onSuccess = vi.fn();
    render(<FormGame action="edit" onSuccess={onSuccess} />);
    await button("Edit");
    harness.bridge.failOn("plugin:sql|execute", "disk full");
    await user.click(await button("Edit"));
    expect(await screen.findByText("Error: Failed to process game")).toBeInTheDocument();
    expect(screen.getByText("Failed to process game")).toBeInTheDocument();
    expect(experience().modal).toBe("editGame");
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it("lands on the roster's view with the working copy selected", async () => {
    const user = userEvent.setup();
    seed(`insert into rosters (snowflake, name, description, allow, deny, opt_in, opt_out)
            values ('31', 'Team', '', '["21"]', '[]', '[]', '[]');`);
    await select("roster");
    render(<FormRoster action="edit" />);
    await user.type(screen.getByLabelText("Description"), "Evening league");
    await user.click(await button("Edit"));
    await waitFor(() => expect(experience().modal).toBe("none"));
    expect(experience()).toMatchObject({
      view: "roster",
      selected: { roster: { id: 1, name: "Team", description: "Evening league", allow: ["21"] } },
    });
    expect(row("rosters", 1)).toMatchObject({ description: "Evening league", allow: ["21"] });
  });
});

describe("the roster choice", () => {
  it.each([
    ["All Players for a stored roster", "31", "Team", "All Players", null],
    ["a roster for everyone", null, "All Players", "Team", "31"],
  ])("%s", async (_n, stored, shownFirst, choice, saved) => {
    const user = userEvent.setup();
    seedGame(storedData, stored);
    await select("game");
    const view = render(<FormGame action="edit" />);
    const trigger = await screen.findByRole("combobox", { name: "items" });
    await waitFor(() => expect(trigger).toHaveTextContent(shownFirst));
    await user.click(trigger);
    await user.click(await screen.findByRole("option", { name: choice }));
    await user.click(await button("Edit"));
    await waitFor(() => expect(experience().modal).toBe("none"));
    expect(row("games", 1)?.roster).toBe(saved);

    // Opened again on the stored game, the choice shows what was saved.
    view.unmount();
    await select("game");
    render(<FormGame action="edit" />);
    await waitFor(() => expect(screen.getByRole("combobox", { name: "items" })).toHaveTextContent(choice));
  });
});

describe("deleting", () => {
  it.each([
    ["quiz night", 'Invalid literal value, expected "Quiz Night"'],
    ["Quiz Night ", 'Invalid literal value, expected "Quiz Night"'],
    ["", 'Invalid literal value, expected "Quiz Night"'],
  ])("refuses %j", async (typed, message) => {
    const user = userEvent.setup();
    seedGame();
    await select("game");
    useExperienceStore.getState().setExpModal("deleteGame");
    render(<FormGame action="delete" />);
    if (typed) await user.type(screen.getByLabelText("Type the name of the game to confirm deletion"), typed);
    await user.click(await button("Confirm"));
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(count("games")).toBe(1);
    expect(experience().modal).toBe("deleteGame");
  });

  it("deletes on the exact name and shows the games list with nothing selected", async () => {
    const user = userEvent.setup();
    seedGame();
    await select("game");
    useExperienceStore.getState().setExpView("game");
    const onSuccess = vi.fn();
    render(<FormGame action="delete" onSuccess={onSuccess} />);
    await user.type(screen.getByLabelText("Type the name of the game to confirm deletion"), "Quiz Night");
    await user.click(await button("Confirm"));
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(count("games")).toBe(0);
    expect(experience()).toMatchObject({ view: "home", modal: "none", selected: {} });
  });

  it.each([
    ["FormPlayer", FormPlayer, "player", "players"],
    ["FormRoster", FormRoster, "roster", "rosters"],
  ] as const)("%s lands on its list", async (_name, Form, kind, list) => {
    const user = userEvent.setup();
    seed(`insert into players (snowflake, name, data) values ('21', 'Ada', '{}');
          insert into rosters (snowflake, name, description, allow, deny, opt_in, opt_out) values ('31', 'Team', '', '[]', '[]', '[]', '[]');`);
    await select(kind);
    render(<Form action="delete" />);
    await user.type(screen.getByLabelText(`Type the name of the ${kind} to confirm deletion`), kind === "player" ? "Ada" : "Team");
    await user.click(await button("Confirm"));
    await waitFor(() => expect(experience().view).toBe(list));
    expect(count(list)).toBe(0);
    expect(experience().selected).toEqual({});
  });

  it("does nothing without a selected record, even for the anyway text", async () => {
    const user = userEvent.setup();
    seedGame();
    useExperienceStore.getState().setExpModal("deleteGame");
    render(<FormGame action="delete" />);
    await user.type(screen.getByLabelText("Type the name of the game to confirm deletion"), "DELETE ME ANYWAY");
    await user.click(await button("Confirm"));
    await new Promise((r) => setTimeout(r, 20));
    expect(count("games")).toBe(1);
    expect(experience().modal).toBe("deleteGame");
    expect(harness.bridge.statements.filter((s) => /^delete/.test(s.query))).toEqual([]);
  });
});

describe("Enter in the last field", () => {
  it("creates a game from its description and a player from its name; Enter in an earlier field sends nothing", async () => {
    const user = userEvent.setup();
    const game = render(<FormGame action="new" />);
    await user.type(screen.getByLabelText("Game Name"), "Pinball{Enter}");
    expect(count("games")).toBe(0);
    await user.type(screen.getByLabelText("Description"), "Flippers{Enter}");
    await waitFor(() => expect(count("games")).toBe(1));
    expect(row("games", 1)).toMatchObject({ name: "Pinball", description: "Flippers" });
    game.unmount();

    render(<FormPlayer action="new" />);
    await user.type(screen.getByLabelText("Player Name"), "Al{Enter}");
    expect(await screen.findByText("Please supply a player name.")).toBeInTheDocument();
    await user.type(screen.getByLabelText("Player Name"), "ice{Enter}");
    await waitFor(() => expect(count("players")).toBe(1));
    expect(experience()).toMatchObject({ view: "player", selected: { player: { name: "Alice" } } });
  });

  it("confirms a delete from the name field, and sends nothing while the store shows its error", async () => {
    const user = userEvent.setup();
    seedGame();
    await select("game");
    render(<FormGame action="delete" />);
    const name = screen.getByLabelText("Type the name of the game to confirm deletion");
    await button("Confirm");
    useGameStore.setState({ error: "disk full" });
    await user.type(name, "Quiz Night{Enter}");
    expect(count("games")).toBe(1);
    useGameStore.setState({ error: null });
    await user.type(name, "{Enter}");
    await waitFor(() => expect(count("games")).toBe(0));
  });
});
