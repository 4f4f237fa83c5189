import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SlideEditor } from "../../../../web/features/game-design/SlideEditor";

afterEach(cleanup);

const TOOLS = [
  "Heading",
  "Bold",
  "Italic",
  "Underline",
  "Strikethrough",
  "Unordered list",
  "Ordered list",
  "Quote",
  "Horizontal rule",
  "Inline code",
  "Code",
  "Table",
  "Image",
  "Link",
  "Clear",
  "Undo",
  "Redo",
];

/** The editor over a text kept as the form keeps it; `changes` receives every whole text. */
function open(initial = "") {
  const changes = vi.fn<(text: string) => void>();
  function Host() {
    const [text, setText] = useState(initial);
    return (
      <SlideEditor
        value={text}
        onChange={(t) => {
          changes(t);
          setText(t);
        }}
      />
    );
  }
  render(<Host />);
  return { user: userEvent.setup(), changes, area: () => document.querySelector("textarea")! };
}

const tool = (name: string) => screen.getByRole("button", { name });
const focusedName = () => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent;

describe("the slide editor's toolbar by keyboard", () => {
  it("Tab reaches every tool in the toolbar's order, each named by its title, then the text", async () => {
    const { user, area } = open();
    const reached = [];
    for (let i = 0; i < TOOLS.length; i++) {
      await user.tab();
      reached.push(focusedName());
      expect(document.activeElement?.getAttribute("title")).toBe(reached[i]);
    }
    expect(reached).toEqual(TOOLS);
    await user.tab();
    expect(document.activeElement).toBe(area());
    expect(document.querySelector("input[type=file]")).toBeNull();
  });

  it.each([
    ["Bold", "{Enter}", "****"],
    ["Italic", " ", "**"],
    ["Underline", "{Enter}", "++++"],
    ["Strikethrough", " ", "~~~~"],
    ["Unordered list", "{Enter}", "* "],
    ["Ordered list", " ", "1. "],
    ["Quote", "{Enter}", "\n> \n"],
    ["Horizontal rule", " ", "---"],
    ["Inline code", "{Enter}", "``"],
    ["Code", " ", "\n```\n\n```\n"],
    ["Image", "{Enter}", "![]()"],
    ["Link", " ", "[]()"],
  ])("%s pressed with %j inserts %j", async (name, key, inserted) => {
    const { user, changes } = open();
    tool(name).focus();
    await user.keyboard(key);
    expect(changes).toHaveBeenLastCalledWith(inserted);
  });

  it("the heading levels open on H1, move with the arrows within the list, and insert the level picked", async () => {
    const { user, changes } = open();
    const heading = tool("Heading");
    heading.focus();
    await user.keyboard("{Enter}");
    expect(heading).toHaveAttribute("aria-expanded", "true");
    expect(focusedName()).toBe("H1");
    await user.keyboard("{ArrowUp}");
    expect(focusedName()).toBe("H1");
    await user.keyboard("{ArrowDown}".repeat(7));
    expect(focusedName()).toBe("H6");
    await user.keyboard("{ArrowUp}{ArrowUp}{ArrowUp}");
    expect(focusedName()).toBe("H3");
    await user.keyboard(" ");
    expect(changes).toHaveBeenLastCalledWith("\n### \n");
    expect(heading).toHaveAttribute("aria-expanded", "false");
  });

  it("Escape closes a drop-down back onto its tool, and Tab out of it closes it", async () => {
    const { user, changes } = open();
    const heading = tool("Heading");
    heading.focus();
    await user.keyboard("{ArrowDown}");
    expect(focusedName()).toBe("H1");
    await user.keyboard("{Escape}");
    expect(document.activeElement).toBe(heading);
    expect(heading).toHaveAttribute("aria-expanded", "false");
    expect(screen.queryByRole("button", { name: "H1" })).toBeNull();

    const table = tool("Table");
    table.focus();
    await user.keyboard(" ");
    expect(focusedName()).toBe("1 row, 1 column");
    await user.tab();
    expect(table).toHaveAttribute("aria-expanded", "false");
    expect(focusedName()).toBe("Image");
    expect(changes).not.toHaveBeenCalled();
  });

  it("the table size grows with the arrows up to the largest table and inserts that size", async () => {
    const { user, changes } = open();
    tool("Table").focus();
    await user.keyboard("{Enter}");
    await user.keyboard("{ArrowLeft}{ArrowUp}");
    expect(focusedName()).toBe("1 row, 1 column");
    await user.keyboard("{ArrowDown}".repeat(5) + "{ArrowRight}".repeat(7));
    expect(focusedName()).toBe("4 rows, 6 columns");
    await user.keyboard("{ArrowLeft}{ArrowLeft}{ArrowLeft}{ArrowUp}{ArrowUp}");
    expect(focusedName()).toBe("2 rows, 3 columns");
    // The cells up to the one in focus are lit: the size the press inserts.
    expect(document.querySelectorAll(".table-list .list-item.active")).toHaveLength(6);
    await user.keyboard("{Enter}");
    expect(changes).toHaveBeenLastCalledWith("| Head | Head | Head |\n| --- | --- | --- |\n| Data | Data | Data |\n| Data | Data | Data |");
  });

  it("undo and redo by keyboard take a tool's insertion out and put it back", async () => {
    const { user, area } = open("Hello");
    tool("Bold").focus();
    await user.keyboard("{Enter}");
    await waitFor(() => expect(area().value).toBe("****Hello"));
    const undo = tool("Undo");
    undo.focus();
    await user.keyboard("{Enter}");
    expect(area().value).toBe("Hello");
    expect(tool("Redo")).not.toHaveAttribute("aria-disabled");
    tool("Redo").focus();
    await user.keyboard(" ");
    expect(area().value).toBe("****Hello");
    expect(tool("Redo")).toHaveAttribute("aria-disabled", "true");
  });

  it("Clear empties the text only when the operator confirms", async () => {
    const { user, area } = open("Hello");
    for (const [answer, after] of [
      [false, "Hello"],
      [true, ""],
    ] as const) {
      const confirm = vi.spyOn(window, "confirm").mockReturnValue(answer);
      tool("Clear").focus();
      await user.keyboard("{Enter}");
      expect(confirm).toHaveBeenCalledOnce();
      expect(area().value).toBe(after);
      confirm.mockRestore();
    }
  });
});

describe("the slide editor's toolbar by pointer", () => {
  it("hovering a drop-down tool opens it, leaving closes it, and a click picks", async () => {
    const { user, changes } = open();
    const heading = tool("Heading");
    await user.hover(heading);
    expect(heading).toHaveAttribute("aria-expanded", "true");
    await user.unhover(heading.parentElement!);
    expect(heading).toHaveAttribute("aria-expanded", "false");
    await user.hover(heading);
    await user.click(screen.getByRole("button", { name: "H2" }));
    expect(changes).toHaveBeenLastCalledWith("\n## \n");
  });
});
