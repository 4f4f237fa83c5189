import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { FormGameStyles } from "../../../../web/features/game-design/FormGameStyles";
import { PickerPanel } from "../../../../web/features/game-design/ColorPicker";
import { defaultGameData, useExperienceStore, useGameStore } from "../../../../web/data";
import { experience, harness, installStoreHarness } from "../../support/storeHarness";
import { choose, save, selectGame, storedData, updates } from "./support";

installStoreHarness();

const field = (label: string) => screen.getByLabelText<HTMLInputElement>(label);

describe("theme", () => {
  it("a new game shows the placeholder and writes its theme back unchanged", async () => {
    const user = userEvent.setup();
    await selectGame(defaultGameData);
    render(<FormGameStyles />);
    expect(screen.getAllByRole("combobox")[0]).toHaveTextContent("Choose Theme");
    await save(user);
    expect(storedData().theme).toBe("default");
    expect(storedData().mechanics).toEqual(JSON.parse(JSON.stringify(defaultGameData.mechanics)));
  });

  it("None (Default) saves the empty text and reopens as None (Default)", async () => {
    const user = userEvent.setup();
    await selectGame({ theme: "cyTerminal" });
    const { unmount } = render(<FormGameStyles />);
    await choose(user, "CyTerminal", "None (Default)");
    await save(user);
    expect(storedData().theme).toBe("");
    unmount();
    render(<FormGameStyles />);
    expect(screen.getAllByRole("combobox")[0]).toHaveTextContent("None (Default)");
  });

  it("shows the theme's colours, changes them with the choice at once, and saves none of them", async () => {
    const user = userEvent.setup();
    await selectGame({ theme: "cyTerminal" });
    render(<FormGameStyles />);
    await user.click(screen.getByRole("switch", { name: "Override Default Colors" }));
    expect(field("Background Color")).toHaveValue("#0f111a");
    await choose(user, "CyTerminal", "Neo Navigator");
    expect(field("Background Color")).toHaveValue("#000000");
    expect(field("Secondary Color")).toHaveValue("#000000");
    expect(field("Primary Color")).toHaveValue("");
    await save(user);
    expect(storedData()).toMatchObject({ theme: "neoNavigator", colors: {}, fonts: {}, placement: {} });
  });
});

describe("colours and fonts", () => {
  it("a typed colour, a cleared one and a font are saved over the stored ones; other keys stay", async () => {
    const user = userEvent.setup();
    await selectGame({ theme: "cyTerminal", colors: { text: "#111111", glow: "#00ff00" }, fonts: { header: "x" }, future: [1] });
    render(<FormGameStyles />);
    await user.click(screen.getByRole("switch", { name: "Override Default Colors" }));
    await user.clear(field("Text Color"));
    expect(field("Text Color")).toHaveValue("#cfd8dc");
    await user.type(field("Score Color"), "#abcdef");
    await choose(user, "Default (Arial)", "Orbitronio");
    await save(user);
    expect(storedData()).toMatchObject({
      colors: { text: "", glow: "#00ff00", fontScore: "#abcdef" },
      fonts: { header: "x", player: '"Orbitronio", sans-serif' },
      future: [1],
    });
  });

  it("unsaved edits reach neither the store's record nor the default records", async () => {
    const user = userEvent.setup();
    await selectGame(defaultGameData);
    const before = JSON.stringify(useGameStore.getState().games[0]);
    render(<FormGameStyles />);
    await user.type(field("Score Color"), "#abcdef");
    await choose(user, "Choose Theme", "CyTerminal");
    expect(JSON.stringify(useGameStore.getState().games[0])).toBe(before);
    expect(defaultGameData.theme).toBe("default");
    expect((defaultGameData as { colors?: unknown }).colors).toBeUndefined();
  });

  it("the colour sections fold under the switch, off whenever the tab opens; fonts always show", async () => {
    const user = userEvent.setup();
    await selectGame({});
    render(<FormGameStyles />);
    const switcher = screen.getByRole("switch", { name: "Override Default Colors" });
    expect(switcher).toHaveAttribute("aria-checked", "false");
    expect(screen.getByTestId("color-overrides")).toHaveAttribute("inert");
    expect(screen.getByText("Header Font")).toBeVisible();
    expect(screen.getByLabelText("Score Color")).toBeInTheDocument();
    await user.click(switcher);
    expect(screen.getByTestId("color-overrides")).not.toHaveAttribute("inert");
    expect(screen.getByLabelText("Row Color")).toBeInTheDocument();
    await user.click(switcher);
    expect(screen.getByTestId("color-overrides")).toHaveAttribute("inert");
  });
});

describe("the picker", () => {
  it.each([
    [
      "typing a hex text",
      async (user: ReturnType<typeof userEvent.setup>) => {
        const hex = screen.getByLabelText("Hex");
        await user.clear(hex);
        await user.type(hex, "FFA500");
      },
      "#ffa500",
    ],
    ["a preset", async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "#00ffff" })), "#00ffff"],
    [
      "typing RGBA values",
      async (user: ReturnType<typeof userEvent.setup>) => {
        await user.clear(screen.getByLabelText("R"));
        await user.type(screen.getByLabelText("R"), "18");
      },
      "#120000",
    ],
  ])("%s reports lower-case hex", async (_case, act, expected) => {
    const user = userEvent.setup();
    const reported: string[] = [];
    render(<PickerPanel start="#000000" setColor={(c) => reported.push(c)} />);
    await act(user);
    expect(reported.at(-1)).toBe(expected);
  });

  it.each([
    ["G emptied by Backspace, then 0", "G", "{Backspace}{Backspace}{Backspace}0", "0", "#ff0000", "0"],
    ["A emptied, then 0.5, half-typed on the way", "A", "{Backspace}0.5", "0.5", "#ffab00", "0.5"],
    ["R over its range", "R", "{Backspace}{Backspace}{Backspace}300", "300", "#ffab00", "255"],
    // Each value that reads as a number picks at once: "17", then "1"; leaving the empty field shows the last.
    ["G emptied and left", "G", "{Backspace}{Backspace}{Backspace}", "", "#ff0100", "1"],
    ["B of letters", "B", "{Backspace}x", "x", "#ffab00", "0"],
  ])("a channel field takes any editing: %s", async (_case, channel, keys, whileTyping, reported, settled) => {
    const user = userEvent.setup();
    const colors: string[] = ["#ffab00"];
    render(<PickerPanel start="#ffab00" setColor={(c) => colors.push(c)} />);
    const field = screen.getByLabelText<HTMLInputElement>(channel);
    await user.click(field);
    await user.keyboard("{End}");
    await user.keyboard(keys);
    expect(field).toHaveValue(whileTyping);
    expect(colors.at(-1)).toBe(reported);
    await user.tab();
    expect(field).toHaveValue(settled);
    expect(screen.getByLabelText("Hex")).toHaveValue(reported);
  });

  it("fully transparent black is reported as transparent", async () => {
    const reported: string[] = [];
    render(<PickerPanel start="#000000" setColor={(c) => reported.push(c)} />);
    fireEvent.change(screen.getByLabelText("A"), { target: { value: "0" } });
    expect(reported.at(-1)).toBe("transparent");
  });

  it("stays open while its fields are typed in, and writes the colour field", async () => {
    const user = userEvent.setup();
    await selectGame({});
    render(<FormGameStyles />);
    await user.click(screen.getByRole("button", { name: "Pick Score Color" }));
    const hex = await screen.findByLabelText("Hex");
    await user.click(hex);
    await user.clear(hex);
    await user.type(hex, "#ffa500");
    expect(screen.getByLabelText("Hex")).toHaveValue("#ffa500");
    expect(field("Score Color")).toHaveValue("#ffa500");
  });
});

describe("saving", () => {
  it("after a save the game view shows the Launch tab with the saved game and no display", async () => {
    const user = userEvent.setup();
    await selectGame({ theme: "cyTerminal" });
    useExperienceStore.setState((s) => ({ experience: { ...s.experience, view: "game", subView: "styles", subSelected: 1 } }));
    render(<FormGameStyles />);
    await save(user);
    expect(experience()).toMatchObject({ view: "game", subView: "main", modal: "none", subSelected: null });
    expect(experience().selected.game?.snowflake).toBe("11");
  });

  it.each([
    ["a name shorter than 3 characters", { name: "Qz" }, {}, "Please supply a game name."],
    ["a stored padding with a unit", {}, { placement: { paddingFrame: { top: "10px" } } }, "Top table padding: Must be a plain number, such as 5"],
  ])("%s is refused with its message and nothing is written", async (_case, game, data, message) => {
    const user = userEvent.setup();
    await selectGame(data, game);
    render(<FormGameStyles />);
    await save(user);
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(updates()).toHaveLength(0);
  });

  it("a failed save leaves the tab usable: the error beside Edit, and a retry that saves", async () => {
    const user = userEvent.setup();
    await selectGame({});
    render(<FormGameStyles />);
    harness.bridge.failOn("plugin:sql|execute", "disk I/O error", { when: ({ query }) => /^update/.test(String(query)) });
    await save(user);
    expect(await screen.findByText("Error: Failed to process game")).toBeInTheDocument();
    await save(user);
    await waitFor(() => expect(experience().subView).toBe("main"));
    expect(storedData()).toMatchObject({ colors: {}, fonts: {} });
  });
});
