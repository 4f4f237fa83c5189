import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useGameStore } from "../../../../web/data";
import { ThemeLoader } from "../../../../web/features/scoreboard/ThemeLoader";
import { quietConsole } from "../../support/console";
import { gameRecord } from "./fixtures";

const game = (snowflake: string, theme: string | undefined) => gameRecord(theme === undefined ? {} : { theme }, snowflake, Number(snowflake));

const themeLinks = () => [...document.head.querySelectorAll("link[data-plexadrome-theme]")] as HTMLLinkElement[];
const paths = () => themeLinks().map((l) => l.getAttribute("data-plexadrome-theme"));

beforeEach(() => {
  quietConsole();
  useGameStore.setState({ games: [game("1", "cyTerminal"), game("2", "neoNavigator"), game("3", "default"), game("4", ""), game("5", "constructor")] });
});
afterEach(() => {
  cleanup();
  for (const l of themeLinks()) l.remove();
});

describe("ThemeLoader", () => {
  it("adds one stylesheet link for a themed game", () => {
    render(<ThemeLoader game="1" />);
    const [link] = themeLinks();
    expect(themeLinks()).toHaveLength(1);
    expect(link.rel).toBe("stylesheet");
    expect(link.type).toBe("text/css");
    expect(link.getAttribute("href")).toBe("/themes/cy-terminal.css");
    expect(link.parentElement).toBe(document.head);
  });

  it.each([["3"], ["4"], ["5"], ["missing"], [undefined]])("game %j adds no link", (snowflake) => {
    render(<ThemeLoader game={snowflake} />);
    expect(themeLinks()).toHaveLength(0);
  });

  it("keeps the link while any loader still wants the path", () => {
    const layout = render(<ThemeLoader game="1" />);
    const card = render(<ThemeLoader game="1" />);
    const first = themeLinks()[0];
    expect(paths()).toEqual(["cy-terminal.css"]);
    card.unmount(); // leaving the Launch tab
    expect(themeLinks()).toEqual([first]);
    layout.unmount();
    expect(themeLinks()).toHaveLength(0);
  });

  it("follows the game's record: a changed theme swaps the link, an emptied one removes it, an edit without change keeps it", () => {
    render(<ThemeLoader game="1" />);
    const first = themeLinks()[0];
    act(() => useGameStore.setState({ games: [{ ...game("1", "cyTerminal"), name: "renamed" }] }));
    expect(themeLinks()).toEqual([first]);
    act(() => useGameStore.setState({ games: [game("1", "neoNavigator")] }));
    expect(paths()).toEqual(["neo-navigator/neo-navigator.css"]);
    act(() => useGameStore.setState({ games: [game("1", "")] }));
    expect(themeLinks()).toHaveLength(0);
  });

  it("wears the latest wanted theme, and goes back to the other when that loader leaves", () => {
    render(<ThemeLoader game="1" />);
    const other = render(<ThemeLoader game="2" />);
    expect(paths()).toEqual(["neo-navigator/neo-navigator.css"]);
    other.unmount();
    expect(paths()).toEqual(["cy-terminal.css"]);
  });

  it("replaces theme links it did not make", () => {
    const stray = document.createElement("link");
    stray.setAttribute("data-plexadrome-theme", "old.css");
    document.head.appendChild(stray);
    render(<ThemeLoader game="1" />);
    expect(paths()).toEqual(["cy-terminal.css"]);
  });

  it("logs the sheet's load and failure with its full address", () => {
    const spies = quietConsole();
    render(<ThemeLoader game="1" />);
    const link = themeLinks()[0];
    link.dispatchEvent(new Event("load"));
    link.dispatchEvent(new Event("error"));
    expect(spies.log).toHaveBeenCalledWith(`DisplayTableWrapper: Successfully loaded theme: ${location.origin}/themes/cy-terminal.css`);
    expect(spies.warn).toHaveBeenCalledWith(`DisplayTableWrapper: Failed to load theme: ${location.origin}/themes/cy-terminal.css`);
    vi.restoreAllMocks();
  });
});
