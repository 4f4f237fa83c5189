import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useExperienceStore, type Roster } from "../../../../web/data";
import { ViewRoster } from "../../../../web/features/rosters/ViewRoster";
import { rosterWith } from "../../support/records";
import { harness, installStoreHarness, seedPlayer } from "../../support/storeHarness";

installStoreHarness();

describe("roster view", () => {
  function seedRoster(allow: string[], deny: string[]): Roster {
    harness.bridge.sqlite
      .prepare("INSERT INTO rosters (snowflake, name, description, allow, deny, opt_in, opt_out) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .run("r1", "Finals", "", JSON.stringify(allow), JSON.stringify(deny), "[]", "[]");
    const roster = rosterWith({ allow, deny });
    act(() => useExperienceStore.getState().setExpSelected({ roster }));
    return roster;
  }
  const stored = () => {
    const row = harness.bridge.sqlite.prepare("SELECT allow, deny FROM rosters WHERE snowflake = 'r1'").get() as { allow: string; deny: string };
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

  // The badge pressed by keyboard goes away with the save: the focus must not drop to the page.
  it.each([
    ["the badge that took its place", ["1001", "1003", "1002"], "Zed", (el: Element) => el.textContent === "Abbey"],
    ["the one before it at the end of the list", ["1001", "1003"], "Abbey", (el: Element) => el.textContent === "Zed"],
    ["the list's Add Player choice when the list empties", ["1001"], "Zed", (el: Element) => el.getAttribute("role") === "combobox"],
  ])("after a removal by keyboard the focus goes to %s", async (_, allow, removed, focused) => {
    const user = userEvent.setup();
    seedRoster(allow, []);
    render(<ViewRoster />);
    (await screen.findByText(removed)).closest<HTMLElement>("[role=button]")!.focus();
    await user.keyboard("{Enter}");
    await vi.waitFor(() => expect(stored().allow).toHaveLength(allow.length - 1));
    await vi.waitFor(() => expect(focused(document.activeElement!)).toBe(true));
    expect(document.activeElement!.closest("[data-roster-list]")).toHaveAttribute("data-roster-list", "allow");
  });
});
