import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useExperienceStore, useScoreStore } from "../../../../web/data";
import { DisplayTable, MOST_COLUMNS_DRAWN, MOST_ROWS_DRAWN } from "../../../../web/features/scoreboard/DisplayTable";
import { generatedAvatar } from "../../../../web/ui/avatar";
import type { TestBridge } from "../../support/sqlBridge";
import { baseData, FLAGS, GAME, loadStores, POINTS, seedGame, seedPlayer, seedRoster, seedScore, withTestBridge } from "./fixtures";

const testBridge = withTestBridge();
let bridge: TestBridge;
beforeEach(() => {
  bridge = testBridge();
});

const dataRows = () => [...document.querySelectorAll<HTMLElement>("[data-row=player], [data-row=empty]")];
/** Each row's cells as text; the name cell first. */
const cells = () => dataRows().map((r) => [...r.children].filter((c) => !c.hasAttribute("aria-label")).map((c) => c.textContent));
const subHeaders = () => [...document.querySelector("[data-row=sub-header]")!.children].map((c) => c.textContent);

async function showTable(props: Parameters<typeof DisplayTable>[0] = { game: GAME }) {
  await loadStores();
  const view = render(<DisplayTable {...props} />);
  await waitFor(() => expect(document.querySelector("[data-table-container]")).not.toBeNull());
  return view;
}

describe("DisplayTable", () => {
  it("ranks best per player, shows the best in the sort column and the latest elsewhere, pads to the display's rows", async () => {
    seedGame(bridge, baseData({ displays: [{ title: "Finals", rows: 4, showSubHeaders: true }] }));
    seedPlayer(bridge, "1", "Ada");
    seedPlayer(bridge, "2", "Bo");
    seedScore(bridge, "1", POINTS, 80);
    seedScore(bridge, "1", FLAGS, 1);
    seedScore(bridge, "2", POINTS, 90);
    seedScore(bridge, "1", POINTS, 20); // Ada's latest, below her best
    seedScore(bridge, "1", FLAGS, 0);
    seedScore(bridge, "gone", POINTS, 10);
    await showTable();
    expect(screen.getByText("Finals")).toBeInTheDocument();
    expect(cells()).toEqual([["Bo", "90", "-"], ["Ada", "80", "0"], ["[Deleted Player]", "10", "-"], ["\u00a0"]]);
    // Labels follow the shown columns (all units when the filter is empty).
    expect(subHeaders()).toEqual(["\u00a0", "points", "flags"]);
  });

  it("sub-header labels follow the filtered columns in the game's order", async () => {
    seedGame(bridge, baseData({ displays: [{ showSubHeaders: true, showAvatars: true, filteredUnits: [String(FLAGS), String(POINTS)] }] }));
    await showTable();
    expect(subHeaders()).toEqual(["\u00a0", "\u00a0", "points", "flags"]);
  });

  it("a live player outside a non-empty allow list keeps the real name", async () => {
    seedRoster(bridge, "77", ["1"]);
    seedGame(bridge, baseData(), { roster: "77" });
    seedPlayer(bridge, "1", "Ada");
    seedPlayer(bridge, "2", "Bo");
    seedScore(bridge, "2", POINTS, 5);
    seedScore(bridge, "1", POINTS, 4);
    await showTable();
    expect(
      cells()
        .slice(0, 2)
        .map((r) => r[0]),
    ).toEqual(["Bo", "Ada"]);
  });

  it('a game without units shows "No scores" in each filled row; a missing game shows "Table not found"', async () => {
    seedGame(bridge, { displays: [{ rows: 2, sortUnit: POINTS }] });
    seedPlayer(bridge, "1", "Ada");
    seedScore(bridge, "1", POINTS, 5);
    const view = await showTable();
    expect(cells()).toEqual([["Ada", "No scores"], ["\u00a0"]]);
    view.unmount();
    await loadStores();
    render(<DisplayTable game="missing" />);
    expect(screen.getByText("Table not found")).toBeInTheDocument();
  });

  it("shows the display it is given, and follows the selected display only when given none", async () => {
    seedGame(bridge, baseData({ displays: [{ title: "Zero" }, { title: "One" }, { title: "Two" }, { title: "Three" }] }));
    await loadStores();
    act(() => useExperienceStore.getState().setExpSubSelected(3));
    render(<DisplayTable game={GAME} displayIndex={2} />);
    render(<DisplayTable game={GAME} />);
    await screen.findByText("Two");
    expect(screen.getByText("Three")).toBeInTheDocument();
    act(() => useExperienceStore.getState().setExpSubSelected(0));
    expect(screen.getByText("Two")).toBeInTheDocument();
    expect(screen.getByText("Zero")).toBeInTheDocument();
  });

  it("reloads the game's scores at mount and on its timer until it goes away", async () => {
    seedGame(bridge, baseData());
    await loadStores();
    vi.useFakeTimers();
    const fetch = vi.spyOn(useScoreStore.getState(), "fetchScoresByGame");
    useScoreStore.setState({ fetchScoresByGame: fetch });
    const view = render(<DisplayTable game={GAME} fetchIntervalSeconds={5} />);
    expect(fetch).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(fetch).toHaveBeenCalledTimes(4);
    expect(fetch).toHaveBeenLastCalledWith(GAME);
    view.unmount();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetch).toHaveBeenCalledTimes(4);
  });

  it("the full-window frame carries the attributes the theme sheets shape", async () => {
    seedGame(bridge, baseData({ theme: "cyTerminal", placement: { paddingFrame: { top: "3" } } }));
    await showTable({ game: GAME, isFullScreen: true });
    const container = document.querySelector<HTMLElement>("[data-table-container]")!;
    expect(container.style.paddingTop).toBe("3vh");
    expect(document.querySelector(".primary-mixin")!.getAttribute("data-augmented-ui")).toBe("tl-rect br-rect tr-clip bl-clip both");
    expect(container.firstElementChild!.className).toContain("flex-row");
    expect(container.firstElementChild!.className).toContain("theme-padding");
    // Row backgrounds alternate from the theme, the first row taking tableAlt.
    expect(
      dataRows()
        .map((r) => r.style.backgroundColor)
        .slice(0, 2),
    ).toEqual(["rgb(32, 35, 44)", "rgb(24, 26, 35)"]);
  });
});

describe("what a stored record asks for beyond any screen", () => {
  /** A game record as another program may write it: the JSON text as given. */
  const seedText = (text: string) =>
    bridge.sqlite.prepare("INSERT INTO games (snowflake, name, description, data, roster) VALUES (?, 'G', '', ?, null)").run(GAME, text);
  const units = (n: number) => Array.from({ length: n }, (_, i) => `{"id":${1000 + i},"name":"u${i}","type":"score"}`).join(",");

  it.each([
    ["1000000000", 3],
    ["1e308", 3],
    ["1e999", 0], // read as Infinity
  ])("rows %s: at most the drawn bound of rows, the ranked players first", async (rows, ranked) => {
    seedText(`{"mechanics":{"units":[${units(1)}]},"displays":[{"title":"T","rows":${rows},"category":"table"}]}`);
    for (let i = 0; i < ranked; i++) {
      seedPlayer(bridge, String(i), `P${i}`);
      seedScore(bridge, String(i), 1000, 10 - i);
    }
    for (const isFullScreen of [false, true]) {
      const view = await showTable({ game: GAME, isFullScreen });
      expect(dataRows()).toHaveLength(MOST_ROWS_DRAWN);
      expect(document.querySelectorAll("[data-row=player]")).toHaveLength(ranked);
      view.unmount();
    }
  });

  it("10,000 units: at most the drawn bound of value columns and labels, in the game's order", async () => {
    seedText(`{"mechanics":{"units":[${units(10_000)}]},"displays":[{"title":"T","rows":2,"category":"table","showSubHeaders":true}]}`);
    seedPlayer(bridge, "1", "Ada");
    seedScore(bridge, "1", 1000, 7);
    await showTable();
    expect(cells()[0]).toHaveLength(1 + MOST_COLUMNS_DRAWN);
    expect(cells()[0].slice(0, 3)).toEqual(["Ada", "7", "-"]);
    expect(subHeaders()).toHaveLength(1 + MOST_COLUMNS_DRAWN);
    expect(subHeaders()[1]).toBe("u0");
  });

  it("a title or a name of 20 MB draws its first thousand characters, on one line cut by an ellipsis", async () => {
    seedText(`{"mechanics":{"units":[${units(1)}]},"displays":[{"title":"${"W".repeat(20_000_000)}","rows":1,"category":"table"}]}`);
    seedPlayer(bridge, "1", "N".repeat(5_000_000));
    seedScore(bridge, "1", 1000, 7);
    await showTable();
    const title = document.querySelector("[data-row=title] span")!;
    expect(title.textContent).toBe("W".repeat(1000));
    expect(title.className).toContain("truncate");
    expect(cells()[0][0]).toBe("N".repeat(1000));
  });
});

describe("images", () => {
  const url = (name: string) => `data:image/png;base64,${name}`;

  it("a header image replaces the title; one that cannot be read leaves the title", async () => {
    bridge.handle("get_background_image_data", ({ fileName }) => {
      if (fileName === "ok.png") return url("T");
      throw "Image file not found";
    });
    seedGame(
      bridge,
      baseData({
        displays: [
          { title: "Shown", titleImage: "ok.png" },
          { title: "Fallback", titleImage: "bad.png" },
        ],
      }),
    );
    await showTable({ game: GAME, displayIndex: 0 });
    expect(await screen.findByAltText("Title")).toHaveAttribute("src", url("T"));
    expect(screen.queryByText("Shown")).toBeNull();
    cleanup();
    render(<DisplayTable game={GAME} displayIndex={1} />);
    await waitFor(() => expect(console.error).toHaveBeenCalledWith("Failed to load title image:", "bad.png", "Image file not found"));
    expect(screen.getByText("Fallback")).toBeInTheDocument();
  });

  it("an image answer that arrives after its value changed is dropped", async () => {
    let releaseOld!: () => void;
    bridge.handle("get_background_image_data", ({ fileName }) =>
      fileName === "old.png" ? new Promise((r) => (releaseOld = () => r(url("OLD")))) : url("NEW"),
    );
    seedGame(bridge, baseData({ displays: [{ titleImage: "old.png" }, { titleImage: "new.png" }] }));
    await loadStores();
    const view = render(<DisplayTable game={GAME} displayIndex={0} />);
    await waitFor(() => expect(releaseOld).toBeDefined());
    view.rerender(<DisplayTable game={GAME} displayIndex={1} />);
    expect(await screen.findByAltText("Title")).toHaveAttribute("src", url("NEW"));
    await act(async () => releaseOld());
    expect(screen.getByAltText("Title")).toHaveAttribute("src", url("NEW"));
  });

  it("avatars are looked up by the player's snowflake: namesakes keep their own pictures", async () => {
    seedGame(bridge, baseData({ displays: [{ showAvatars: true }] }));
    seedPlayer(bridge, "1", "Sam", { avatarImage: url("ONE") });
    seedPlayer(bridge, "2", "Sam");
    seedScore(bridge, "1", POINTS, 9);
    seedScore(bridge, "2", POINTS, 8);
    await showTable();
    await waitFor(() => expect(screen.getAllByAltText("Sam avatar")).toHaveLength(2));
    expect(screen.getAllByAltText("Sam avatar").map((i) => i.getAttribute("src"))).toEqual([url("ONE"), generatedAvatar("2", 80)]);
  });

  it("an avatar file that cannot be read falls back to the generated picture of the player", async () => {
    bridge.handle("get_background_image_data", () => {
      throw "Image file not found";
    });
    seedGame(bridge, baseData({ displays: [{ showAvatars: true }] }));
    seedPlayer(bridge, "1", "Ada", { avatarImage: "player_1.png" });
    seedScore(bridge, "1", POINTS, 9);
    await showTable();
    await waitFor(() => expect(screen.getByAltText("Ada avatar")).toHaveAttribute("src", generatedAvatar("1", 80)));
    expect(console.error).toHaveBeenCalledWith("Failed to load player image, using generated avatar:", "Image file not found");
  });
});
