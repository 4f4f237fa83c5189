// Stored game records of the wrong shape, as another program may write them, opened in the game
// view: every tab draws what it can read, the tab that edits the broken part says what is wrong
// where the part is, and its Edit writes a sound value over it.
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { useExperienceStore, type ExpSubView } from "../../../../web/data";
import { ViewGame } from "../../../../web/pages/controller/ViewGame";
import { installStoreHarness, select } from "../../support/storeHarness";
import { save, seedGame, storedData } from "../../features/game-design/support";

installStoreHarness();

const TABS: ExpSubView[] = ["main", "styles", "media", "layout", "mechanics", "displayConfig"];
const table = { title: "Top", rows: 5, category: "table" };
const unit = { id: 41, name: "points", type: "score" };
const deep = (levels: number) => "[".repeat(levels) + "1" + "]".repeat(levels);

interface Case {
  name: string;
  /** The stored data as JSON text. */
  data: string;
  /** The tab that edits the broken part, the display it edits (for displayConfig), and what it says. */
  tab: ExpSubView;
  display?: number;
  says: string[];
  /** What the operator types before pressing Edit, if anything. */
  act?: (user: ReturnType<typeof userEvent.setup>) => Promise<void>;
  /** The stored data after the save. */
  saved: (data: Record<string, any>) => void;
}

const cases: Case[] = [
  {
    name: "units as text",
    data: JSON.stringify({ mechanics: { units: "points" }, displays: [table] }),
    tab: "mechanics",
    says: ["The stored units are text, not a list. Edit saves the units shown here in their place."],
    saved: (d) => expect(d.mechanics).toEqual({ units: [] }),
  },
  {
    name: "units as null",
    data: JSON.stringify({ mechanics: { units: null }, displays: [table] }),
    tab: "mechanics",
    says: ["The stored units are empty (null), not a list."],
    saved: (d) => expect(d.mechanics).toEqual({ units: [] }),
  },
  {
    name: "units holding entries that are not units and members of the wrong type",
    data: JSON.stringify({ mechanics: { units: [null, 5, { id: "12", name: 7, type: null }, unit] }, displays: [table] }),
    tab: "mechanics",
    says: [
      "2 of the stored units are not units (empty (null) and a number).",
      "Unit 3: its stored name is a number, not text.",
      "Unit 3: its stored type is empty (null), so it counts as a score.",
    ],
    saved: (d) => expect(d.mechanics.units).toEqual([{ id: 12, name: "7", type: "score" }, unit]),
  },
  {
    name: "mechanics as text",
    data: JSON.stringify({ mechanics: "x", displays: [table] }),
    tab: "mechanics",
    says: ["The stored mechanics are text, not a set of settings. The default unit shows in their place, and Edit saves it."],
    saved: (d) => expect(d.mechanics.units).toMatchObject([{ name: "points", type: "score" }]),
  },
  {
    name: "displays as text",
    data: JSON.stringify({ mechanics: { units: [unit] }, displays: "High Scores" }),
    tab: "displayConfig",
    says: ["The stored displays are text, not a list. Edit saves this display in a sound list in their place."],
    act: async (user) => {
      await user.type(screen.getByLabelText("Title"), "Top");
      await user.type(screen.getByLabelText("Number of Rows"), "5");
    },
    saved: (d) => expect(d.displays).toEqual([{ title: "Top", rows: 5 }]),
  },
  {
    name: "a display of rows 1e308 and an unknown category",
    data: JSON.stringify({ mechanics: { units: [unit] }, displays: [{ title: "Top", rows: 1e308, category: "banner" }] }),
    tab: "displayConfig",
    says: ["Must be at most 100", 'This display\'s stored category is "banner", neither table nor slide: it is edited, and saved, as a table.'],
    act: async (user) => {
      expect(screen.getByLabelText("Number of Rows")).toHaveValue("1e+308");
      await user.clear(screen.getByLabelText("Number of Rows"));
      expect(screen.queryByText("Must be at most 100")).toBeNull();
      await user.type(screen.getByLabelText("Number of Rows"), "12");
    },
    saved: (d) => expect(d.displays).toEqual([{ title: "Top", rows: 12, category: "table" }]),
  },
  {
    name: "theme, colours, fonts and placement of the wrong types",
    data: JSON.stringify({ theme: 5, colors: "red", fonts: [1], placement: 7, displays: [table] }),
    tab: "styles",
    says: [
      "The stored colours are text, not a set of settings. Edit saves this tab's settings in its place.",
      "The stored fonts are a list, not a set of settings.",
      "The stored placement is a number, not a set of settings.",
      "The stored theme is a number, not a theme name. Edit saves the theme chosen here in its place.",
    ],
    saved: (d) => expect(d).toMatchObject({ theme: "", colors: {}, fonts: {}, placement: {} }),
  },
  {
    name: "a colour and a font that are not text",
    data: JSON.stringify({ colors: { background: 5, glow: "#0f0" }, fonts: { header: true }, displays: [table] }),
    tab: "styles",
    says: ['The stored colour "background" is a number, not text. Edit saves it as unset.', 'The stored font "header" is true or false, not text.'],
    saved: (d) => expect(d).toMatchObject({ colors: { background: "", glow: "#0f0" }, fonts: { header: "" } }),
  },
  {
    name: "media as text",
    data: JSON.stringify({ media: "logo.png", displays: [table] }),
    tab: "media",
    says: ["The stored media settings are text, not a set of settings. Edit saves this tab's settings in its place."],
    saved: (d) => expect(d.media).toEqual({}),
  },
  {
    name: "a value nested 100,000 levels deep",
    data: `{"displays":[{"title":"Top","rows":5,"category":"table","deep":${deep(100000)},"kept":1}],"mechanics":{"units":[${JSON.stringify(unit)}]}}`,
    tab: "layout",
    says: ['The stored value "deep" of display 1 is nested more than 1,000 levels deep. Edit saves the design without it.'],
    saved: (d) => expect(d.displays).toEqual([{ title: "Top", rows: 5, category: "table", kept: 1 }]),
  },
  {
    name: "a design that is a list",
    data: "[1, 2, 3]",
    tab: "styles",
    says: ["The stored design is a list, not a set of settings. Each tab starts from an empty design, and Edit saves it in its place."],
    saved: (d) => expect(d).toEqual({ colors: {}, fonts: {}, placement: {} }),
  },
];

const show = (tab: ExpSubView, display = 0) =>
  act(() => {
    if (tab === "displayConfig") useExperienceStore.getState().setExpSubSelected(display);
    useExperienceStore.getState().setExpSubView(tab);
  });

describe("a stored game of the wrong shape in the game view", () => {
  it.each(cases)("$name: every tab draws, the part's tab says what is wrong, and its Edit mends it", async (c) => {
    const user = userEvent.setup();
    seedGame(c.data, { name: "Broken Cup" });
    await select("game");
    useExperienceStore.getState().setExpView("game");
    render(<ViewGame />);
    for (const tab of TABS) {
      show(tab);
      expect(document.querySelector("[data-game-view]")).not.toBeNull();
      expect(screen.queryByText("Something went wrong"), `tab ${tab}`).toBeNull();
    }
    show(c.tab, c.display);
    for (const line of c.says) expect(await screen.findAllByText(line, { exact: false })).not.toHaveLength(0);
    await c.act?.(user);
    await save(user);
    await waitFor(() => expect(useExperienceStore.getState().experience.subView).toBe("main"));
    c.saved(storedData());
  });
});
