import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { FormGameDisplayConfig } from "../../../../web/features/game-design/FormGameDisplayConfig";
import { renderPreview } from "../../../../web/features/game-design/SlideEditor";
import { useExperienceStore } from "../../../../web/data";
import { slideMarkdownRenderer } from "../../../../web/ui/slideMarkdown";
import { experience, installStoreHarness } from "../../support/storeHarness";
import { choose, save, selectGame, storedData, updates } from "./support";

installStoreHarness();

const units = [
  { id: 101, name: "points", type: "score" },
  { id: 102, name: "coins", type: "score" },
  { id: 103, name: "", type: "time" },
];
const table = (extra: object = {}) => ({ title: "Top", rows: 5, category: "table", filteredUnits: [], ...extra });
// Slides are made from the default display, rows included.
const slide = { title: "Hello", rows: 5, category: "slide", markdown: "# Hi" };

async function open(displays: unknown[], index: number | null, gameExtra: object = {}) {
  await selectGame({ mechanics: { units }, displays, ...gameExtra });
  useExperienceStore.getState().setExpSubSelected(index);
  return render(<FormGameDisplayConfig />);
}

const input = (label: string) => screen.getByLabelText<HTMLInputElement>(label);

describe("heading and fields", () => {
  it("names the display by its number and stored title, and the category's fields", async () => {
    await open([table(), slide, table({ title: "Third" })], 2);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Quiz Night » Display 3(Third)");
    expect(screen.getByText("Table Display Configuration")).toBeInTheDocument();
    expect(screen.getByText("Header Image")).toBeInTheDocument();
    expect(screen.queryByText("Slide Content")).toBeNull();
  });

  it("a slide shows only the title and the editor", async () => {
    await open([table(), slide], 1);
    expect(screen.getByText("Slide Display Configuration")).toBeInTheDocument();
    expect(screen.getByText("Slide Content")).toBeInTheDocument();
    expect(screen.queryByLabelText("Number of Rows")).toBeNull();
    expect(screen.queryByText("Header Image")).toBeNull();
  });

  it("a display without a category is a table", async () => {
    await open([{ title: "Old", rows: 3 }], 0);
    expect(screen.getByText("Table Display Configuration")).toBeInTheDocument();
    expect(input("Number of Rows")).toHaveValue("3");
  });

  it("keeps editing the display it opened with when the selection's index is cleared", async () => {
    const user = userEvent.setup();
    await open([table(), table({ title: "Second" })], 1);
    useExperienceStore.getState().setExpSubSelected(null);
    await user.clear(input("Title"));
    await user.type(input("Title"), "Renamed");
    await save(user);
    expect(storedData().displays.map((d: { title: string }) => d.title)).toEqual(["Top", "Renamed"]);
  });
});

describe("table fields", () => {
  it("saves rows as a number, units in the order added, the direction, the sort unit as a number, and the flags", async () => {
    const user = userEvent.setup();
    await open([table({ backgroundImage: "bg.png", future: { x: 1 } })], 0);
    await user.clear(input("Number of Rows"));
    await user.type(input("Number of Rows"), "7");
    await choose(user, "Add Unit", "coins");
    await choose(user, "Add Unit", "points");
    // The list stops offering units already shown; a unit without a name is offered by its id.
    await user.click(screen.getAllByRole("combobox").find((c) => c.textContent === "Add Unit")!);
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["103"]);
    await user.keyboard("{Escape}");
    await choose(user, "Highest", "Lowest");
    await choose(user, "points", "coins");
    await choose(user, "No", "Yes");
    await save(user);
    expect(storedData().displays[0]).toEqual({
      title: "Top",
      rows: 7,
      category: "table",
      filteredUnits: ["102", "101"],
      direction: "ascending",
      sortUnit: 102,
      showAvatars: true,
      backgroundImage: "bg.png",
      future: { x: 1 },
    });
    expect(storedData().media).toEqual({});
    expect(experience()).toMatchObject({ subView: "main", subSelected: null });
  });

  it("a chip shows its unit's name, or the bare id when the unit is gone or unnamed; pressing it removes it", async () => {
    const user = userEvent.setup();
    await open([table({ filteredUnits: ["101", "999", "103"] })], 0);
    const chips = screen.getAllByRole("button").filter((b) => b.className.includes("rounded-full") && b.tagName === "SPAN");
    expect(chips.map((c) => c.textContent)).toEqual(["points", "999", "103"]);
    await user.click(chips[1]);
    await save(user);
    expect(storedData().displays[0].filteredUnits).toEqual(["101", "103"]);
  });

  it("offers the first 200 units of a long list, and the stored sort unit wherever it stands", async () => {
    const user = userEvent.setup();
    const many = Array.from({ length: 3000 }, (_, i) => ({ id: 1000 + i, name: `u${i}`, type: "score" }));
    await selectGame({ mechanics: { units: many }, displays: [table({ sortUnit: 3999 })] });
    render(<FormGameDisplayConfig />);
    expect(screen.getAllByRole("combobox").map((c) => c.textContent)).toContain("u2999");
    await user.click(screen.getAllByRole("combobox").find((c) => c.textContent === "Add Unit")!);
    expect(screen.getAllByRole("option")).toHaveLength(200);
  });

  it("shows a stored sort unit by its name", async () => {
    await open([table({ sortUnit: 102 })], 0);
    expect(screen.getAllByRole("combobox").map((c) => c.textContent)).toContain("coins");
  });

  it("an untouched direction and unit store nothing", async () => {
    const user = userEvent.setup();
    await open([table()], 0);
    expect(screen.getAllByRole("combobox").map((c) => c.textContent)).toEqual(expect.arrayContaining(["Highest", "points"]));
    await save(user);
    expect(storedData().displays[0]).toEqual(table());
  });

  it.each([
    ["rows 0", "Number of Rows", "0", "Must be at least 1"],
    ["rows of letters", "Number of Rows", "abc", "Must be a valid number"],
    ["rows over what a screen can show", "Number of Rows", "101", "Must be at most 100"],
    ["rows of twenty digits", "Number of Rows", "99999999999999999999", "Must be at most 100"],
    ["an offset of letters", "Skipped Top Rows", "x2", "Must be a valid number"],
  ])("%s is refused under its field and nothing is written", async (_case, label, typed, message) => {
    const user = userEvent.setup();
    await open([table()], 0);
    await user.clear(input(label));
    await user.type(input(label), typed);
    await save(user);
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(updates()).toHaveLength(0);
  });

  it.each([
    ["1,000,000,000", 1e9, "1000000000", "Must be at most 100"],
    ["a negative count", -3, "-3", "Must be at least 1"],
    ["text without digits", "many", "many", "Must be a valid number"],
    ["null", null, "", "Rows must be text or a number."],
  ])("a stored row count of %s shows with its message, and a sound one typed over it is saved", async (_case, rows, shown, message) => {
    const user = userEvent.setup();
    await open([table({ rows })], 0);
    expect(input("Number of Rows")).toHaveValue(shown);
    expect(screen.getByText(message)).toBeInTheDocument();
    await user.clear(input("Number of Rows"));
    await user.type(input("Number of Rows"), "100");
    expect(screen.queryByText(message)).toBeNull();
    await save(user);
    expect(storedData().displays[0].rows).toBe(100);
  });

  it("reads rows from their leading digits, and an emptied offset counts as never typed", async () => {
    const user = userEvent.setup();
    await open([table({ offset: 2 })], 0);
    await user.clear(input("Number of Rows"));
    await user.type(input("Number of Rows"), " 12 rows");
    await user.clear(input("Skipped Top Rows"));
    await save(user);
    const saved = storedData().displays[0];
    expect(saved.rows).toBe(12);
    expect("offset" in saved).toBe(false);
  });

  it("another display that cannot be saved blocks the save, named in the message", async () => {
    const user = userEvent.setup();
    await open([table(), { category: "table", rows: 3 }], 0);
    await save(user);
    expect(await screen.findByRole("alert")).toHaveTextContent("Display 2: title is missing.");
    expect(updates()).toHaveLength(0);
  });
});

describe("slides", () => {
  it("the editor writes the whole text, and its preview never runs raw HTML", async () => {
    const user = userEvent.setup();
    await open([table(), slide], 1);
    const area = document.querySelector("textarea")!;
    await user.clear(area);
    await user.type(area, "# Hi <script>x</script>");
    await waitFor(() => expect(document.querySelector(".slide-editor-preview h1")).toHaveTextContent("Hi <script>x</script>"));
    expect(document.querySelector(".slide-editor-preview script")).toBeNull();
    await save(user);
    expect(storedData().displays[1].markdown).toBe("# Hi <script>x</script>");
  });

  it("renders the preview as the slides do", () => {
    const html = renderPreview("# Hi <script>x</script>\n\n[a](javascript:alert(1)) www.example.com -- (c)");
    const box = document.createElement("div");
    box.innerHTML = html;
    expect(box.querySelector("h1")?.textContent).toBe("Hi <script>x</script>");
    expect(box.querySelector("script, a")).toBeNull();
    expect(box.textContent).toContain("www.example.com -- (c)");
    expect(html).toBe(slideMarkdownRenderer.render("# Hi <script>x</script>\n\n[a](javascript:alert(1)) www.example.com -- (c)"));
  });
});
