import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { FormSelect } from "../../../web/ui/FormSelect";
import { ItemList } from "../../../web/ui/ItemList";
import { installDomShims } from "../support/dom";

beforeAll(installDomShims);
afterEach(cleanup);

describe("shared controls", () => {
  it("FormSelect with resetOnSelect hands over the value and shows its placeholder again", async () => {
    const user = userEvent.setup();
    const chosen: string[] = [];
    render(
      <FormSelect
        selections={[{ label: "One", value: "1" }, { label: "Blank" }]}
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
