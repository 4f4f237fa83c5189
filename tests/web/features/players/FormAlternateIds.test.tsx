import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { FormAlternateIds } from "../../../../web/features/players/FormAlternateIds";
import { useExperienceStore, usePlayerStore } from "../../../../web/data";
import { keyDownAt } from "../../support/keys";
import { experience, harness, installStoreHarness, row, select } from "../../support/storeHarness";

installStoreHarness();

const data = {
  bio: "Plays on Fridays",
  avatarImage: "player_21_1700000000000.png",
  alternateIds: { tag: "0a0b0c0d", badge_no: "42" },
  colour: "teal",
};

async function open(stored: object = data) {
  harness.bridge.sqlite.prepare("insert into players (snowflake, name, data) values ('21', 'Ada', ?)").run(JSON.stringify(stored));
  await select("player");
  useExperienceStore.getState().setExpModal("manageAlternateIds");
  const onSuccess = vi.fn();
  render(<FormAlternateIds onSuccess={onSuccess} />);
  return onSuccess;
}

const keyFields = () => screen.getAllByLabelText<HTMLInputElement>("Key");
const valueFields = () => screen.getAllByLabelText<HTMLInputElement>("Value");
/** Key and value of every row, the new-entry row last. */
const rows = () => keyFields().map((k, i) => [k.value, valueFields()[i].value]);
const newValue = () => valueFields().at(-1)!;

describe("FormAlternateIds", () => {
  it("shows one row per stored id, in stored order, then the empty new-entry row", async () => {
    await open();
    expect(screen.getByRole("heading", { name: "Configure Alternate Ids" })).toBeInTheDocument();
    expect(rows()).toEqual([
      ["tag", "0a0b0c0d"],
      ["badge_no", "42"],
      ["", ""],
    ]);
  });

  it("renames an entry where it stands, keeping the focus and the other entries", async () => {
    const user = userEvent.setup();
    await open({ alternateIds: { tag: "1", tax: "2", pin: "3" } });
    const second = keyFields()[1];
    await user.click(second);
    // "tax" -> "ta" -> "tag" (another entry's key) -> "tags": nothing merges on the way.
    await user.keyboard("{Backspace}g");
    expect(rows().slice(0, 3)).toEqual([
      ["tag", "1"],
      ["tag", "2"],
      ["pin", "3"],
    ]);
    await user.keyboard("s");
    expect(rows().slice(0, 3)).toEqual([
      ["tag", "1"],
      ["tags", "2"],
      ["pin", "3"],
    ]);
    expect(document.activeElement).toBe(second);
    expect(keyFields()[1]).toBe(second);
  });

  it("edits values and removes entries", async () => {
    const user = userEvent.setup();
    const onSuccess = await open();
    await user.type(valueFields()[1], "7");
    await user.click(screen.getAllByRole("button", { name: "Remove" })[0]);
    expect(rows()).toEqual([
      ["badge_no", "427"],
      ["", ""],
    ]);
    await user.click(await screen.findByRole("button", { name: "Edit" }));
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect((row("players", 1)?.data as typeof data).alternateIds).toEqual({ badge_no: "427" });
  });

  it.each([
    ["both filled", "pin", "1234", [["pin", "1234"]]],
    ["kept as typed, untrimmed", " pin", "12 ", [[" pin", "12 "]]],
    ["a blank value", "pin", "   ", []],
    ["a blank key", " ", "1234", []],
  ])("adds the new entry when a new field loses the focus: %s", async (_n, key, value, added) => {
    const user = userEvent.setup();
    await open({ alternateIds: { tag: "1" } });
    await user.type(keyFields().at(-1)!, key);
    await user.type(newValue(), value);
    await user.tab();
    const expected = [["tag", "1"], ...added, added.length ? ["", ""] : [key, value]];
    expect(rows()).toEqual(expected);
  });

  it("gives a new entry's value to the entry of the same key", async () => {
    const user = userEvent.setup();
    await open();
    await user.type(keyFields().at(-1)!, "tag");
    await user.type(newValue(), "ffff0000");
    await user.tab();
    expect(rows()).toEqual([
      ["tag", "ffff0000"],
      ["badge_no", "42"],
      ["", ""],
    ]);
  });

  it("saves only the ids: bio, avatar and other keys stay as the store holds them", async () => {
    const user = userEvent.setup();
    const onSuccess = await open();
    // The avatar changed after the dialog opened; the save must not bring the old one back.
    const stored = usePlayerStore.getState().players[0];
    usePlayerStore.setState({ players: [{ ...stored, data: { ...stored.data, avatarImage: "new.jpg" } }] });
    // A filled new entry counts even without leaving its field.
    await user.type(keyFields().at(-1)!, "pin");
    await user.type(newValue(), "99");
    await user.click(screen.getByRole("button", { name: "Edit" }));
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    const saved = { ...data, avatarImage: "new.jpg", alternateIds: { tag: "0a0b0c0d", badge_no: "42", pin: "99" } };
    expect(row("players", 1)).toMatchObject({ name: "Ada", data: saved });
    expect(Object.keys(row("players", 1)!.data as object)).toEqual(["bio", "avatarImage", "alternateIds", "colour"]);
    expect(experience()).toMatchObject({ modal: "none", selected: { player: { id: 1, data: saved } } });
  });

  it("keeps the dialog and the typed ids when the save fails", async () => {
    const user = userEvent.setup();
    const onSuccess = await open();
    await user.type(valueFields()[0], "e");
    const isUpdate = ({ query }: { query?: unknown }) => /^update/.test(String(query));
    harness.bridge.failOn("plugin:sql|execute", "disk full", { when: isUpdate });
    harness.bridge.failOn("plugin:sql|select", "disk full", { when: isUpdate });
    await user.click(screen.getByRole("button", { name: "Edit" }));
    expect(await screen.findByText("Error: Failed adding alternate IDs")).toBeInTheDocument();
    expect(harness.out.error).toHaveBeenCalledWith("Failed adding alternate IDs:", expect.any(String));
    expect(rows()[0]).toEqual(["tag", "0a0b0c0de"]);
    expect(experience().modal).toBe("manageAlternateIds");
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it("fills the new value from the reader, disarms, and does not refill on arming again", async () => {
    // The page clock is ours from before the reader starts: it times its first quiet gap from
    // its start, which on the real clock comes later the slower the machine.
    let clock = 50_000;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    await open({ alternateIds: {} });
    const scan = (code: string) =>
      [...code, "Enter"].forEach((key, i) => {
        clock += i === 0 ? 1000 : 10;
        act(() => {
          document.activeElement!.dispatchEvent(keyDownAt(key, clock));
        });
      });

    fireEvent.click(screen.getByRole("button", { name: "Arm reader" }));
    expect(newValue()).toHaveAttribute("data-armed");
    expect(document.activeElement).toBe(newValue());
    scan("0xBEEF01");
    expect(newValue()).toHaveValue("0xBEEF01");
    expect(newValue()).not.toHaveAttribute("data-armed");
    expect(screen.getByRole("button", { name: "Arm reader" })).toBeInTheDocument();
    // Not stored until a new field loses the focus or the dialog saves.
    expect(keyFields()).toHaveLength(1);

    fireEvent.change(newValue(), { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "Arm reader" }));
    expect(newValue()).toHaveValue("");
    fireEvent.click(screen.getByRole("button", { name: "Disarm reader" }));
    scan("12345678");
    expect(newValue()).toHaveValue("");
  });
});
