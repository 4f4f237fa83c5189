import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { clearGamesCache, useGameStore, useRosterStore, useScoreStore, type GameData } from "../../../../web/data";
import { FormScoreEntry } from "../../../../web/features/score-entry/FormScoreEntry";
import { generatedAvatar } from "../../../../web/ui/avatar";
import { keyDownAt } from "../../support/keys";
import { count, harness, installStoreHarness, seedPlayer } from "../../support/storeHarness";

installStoreHarness();

const POINTS = 1_700_000_000_001;
const LAP = 1_700_000_000_002;
const BONUS = 1_700_000_000_003;
const data: GameData = {
  mechanics: {
    units: [
      { id: POINTS, name: "points", type: "score" },
      { id: LAP, name: "lap time", type: "time" },
      { id: BONUS, name: "bonus", type: "flag" },
    ],
  },
};

async function open(gameData: GameData = data, roster: string | null = null) {
  harness.bridge.sqlite
    .prepare("insert into games (snowflake, name, description, data, roster) values ('900', 'Kart Cup', '', ?, ?)")
    .run(JSON.stringify(gameData), roster);
  await useGameStore.getState().fetchGames();
  await useRosterStore.getState().fetchRosters();
  const game = useGameStore.getState().games[0];
  return render(<FormScoreEntry gameData={game} />);
}

const listed = () => [...document.querySelectorAll("[data-player]")].map((b) => b.querySelector("span span")?.textContent);
const field = (unit: number) => document.querySelector(`input[name="unit_${unit}"]`) as HTMLInputElement;
const addScore = () => fireEvent.click(screen.getByRole("button", { name: "Add Score" }));
const scores = () =>
  harness.bridge.sqlite.prepare("select player, game, unit_id, unit_type, datum from scores order by unit_id, id").all() as {
    player: string;
    unit_id: number;
    datum: number;
  }[];

function type(input: HTMLInputElement, text: string) {
  fireEvent.focus(input);
  fireEvent.change(input, { target: { value: text } });
}

async function pick(name: string) {
  fireEvent.click(await screen.findByRole("button", { name: new RegExp(`^${name}`) }));
}

beforeEach(() => {
  useScoreStore.setState({ gameScores: {}, scores: [], error: null, loading: false });
  seedPlayer("Ada", "p1", { alternateIds: { tag: "0a0b0c0d" } });
  seedPlayer("Bo", "p2");
  seedPlayer("Cy", "p3");
});

describe("FormScoreEntry", () => {
  it("names the first unit in its heading and draws one input per unit", async () => {
    await open();
    expect(screen.getByRole("heading")).toHaveTextContent("Update Player Points");
    expect(field(POINTS)).toHaveAttribute("placeholder", "0");
    expect(field(LAP)).toHaveAttribute("placeholder", "00:00:00");
    expect(screen.getByLabelText("Bonus")).toHaveAttribute("type", "checkbox");
    expect(screen.getByLabelText("Lap Time")).toBe(field(LAP));
  });

  it('a game without units: heading "Score", no inputs, and a submit asks for a value', async () => {
    await open({});
    expect(screen.getByRole("heading")).toHaveTextContent("Update Player Score");
    await pick("Ada");
    addScore();
    expect(await screen.findByRole("alert")).toHaveTextContent("Please enter a value for at least one unit");
  });

  it("saves each filled value for the picked player, then resets the player and the values and clears the error", async () => {
    await open();
    addScore();
    expect(await screen.findByRole("alert")).toHaveTextContent("Please enter a value for at least one unit");
    type(field(POINTS), "120");
    addScore();
    expect(await screen.findByRole("alert")).toHaveTextContent("Please select a player");
    await pick("Bo");
    expect(document.querySelector("[data-selected-player]")).toHaveTextContent("Bo#p2");
    type(field(LAP), "1:30");
    addScore();
    await waitFor(() => expect(document.querySelector("[data-selected-player]")).toBeNull());
    expect(scores()).toEqual([
      { player: "p2", game: "900", unit_id: POINTS, unit_type: "score", datum: 120 },
      { player: "p2", game: "900", unit_id: LAP, unit_type: "time", datum: 90 },
    ]);
    expect(harness.bridge.emitted.filter((e) => e.event === "score-updated")).toHaveLength(2);
    expect(field(POINTS)).toHaveValue("");
    expect(field(LAP)).toHaveValue("");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a flag ticked then unticked saves 0; an untouched flag saves nothing; focusing a field empties it", async () => {
    await open();
    await pick("Ada");
    const bonus = screen.getByLabelText("Bonus");
    fireEvent.click(bonus);
    fireEvent.click(bonus);
    expect(bonus).not.toBeChecked();
    type(field(POINTS), "5");
    fireEvent.focus(field(POINTS));
    expect(field(POINTS)).toHaveValue("");
    type(field(POINTS), "6");
    addScore();
    await waitFor(() => expect(document.querySelector("[data-selected-player]")).toBeNull());
    expect(scores().map((s) => [s.unit_id, s.datum])).toEqual([
      [POINTS, 6],
      [BONUS, 0],
    ]);

    await pick("Ada");
    type(field(POINTS), "7");
    addScore();
    await waitFor(() => expect(count("scores")).toBe(3));
    expect(scores().filter((s) => s.unit_id === BONUS)).toHaveLength(1);
  });

  it("a refused value saves nothing and keeps everything; the corrected retry saves each score once", async () => {
    await open();
    await pick("Ada");
    type(field(POINTS), "50");
    type(field(LAP), "1;30");
    addScore();
    expect(await screen.findByRole("alert")).toHaveTextContent("Please enter Lap Time as hh:mm:ss, mm:ss or seconds");
    expect(count("scores")).toBe(0);
    expect(document.querySelector("[data-selected-player]")).toHaveTextContent("Ada");
    expect(field(POINTS)).toHaveValue("50");
    type(field(LAP), "1:75");
    addScore();
    await waitFor(() => expect(count("scores")).toBe(2));
    expect(scores().map((s) => s.datum)).toEqual([50, 135]);
  });

  it("after a database failure midway, the saved values leave the form and a retry saves only the rest", async () => {
    await open();
    harness.bridge.failOn("plugin:sql|execute", "disk I/O error", { when: ({ values }) => (values as unknown[]).includes(LAP) });
    await pick("Ada");
    type(field(POINTS), "10");
    type(field(LAP), "42");
    addScore();
    expect(await screen.findByText("Failed to process Score")).toHaveAttribute("role", "alert");
    expect(scores().map((s) => s.unit_id)).toEqual([POINTS]);
    expect(field(POINTS)).toHaveValue("");
    expect(field(LAP)).toHaveValue("42");
    addScore();
    await waitFor(() => expect(count("scores")).toBe(2));
    expect(scores().map((s) => [s.unit_id, s.datum])).toEqual([
      [POINTS, 10],
      [LAP, 42],
    ]);
  });

  it('"Add Score" is disabled while a submit runs, so a second press saves nothing twice', async () => {
    await open();
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    const original = window.__plexadromeIpc!.post.bind(window.__plexadromeIpc);
    vi.spyOn(window.__plexadromeIpc!, "post").mockImplementation(async (message: string) => {
      if (message.includes("insert into")) await held;
      return original(message);
    });
    await pick("Ada");
    type(field(POINTS), "3");
    addScore();
    expect(screen.getByRole("button", { name: "Add Score" })).toBeDisabled();
    addScore();
    release();
    await waitFor(() => expect(screen.getByRole("button", { name: "Add Score" })).toBeEnabled());
    expect(count("scores")).toBe(1);
  });

  it("offers the roster's allow list in player order, everyone when it is empty, and never reads deny", async () => {
    harness.bridge.sqlite
      .prepare("insert into rosters (snowflake, name, description, allow, deny, opt_in, opt_out) values (?, 'R', '', ?, ?, '[]', '[]')")
      .run("r1", JSON.stringify(["p3", "p1", "gone"]), JSON.stringify(["p1"]));
    harness.bridge.sqlite
      .prepare("insert into rosters (snowflake, name, description, allow, deny, opt_in, opt_out) values (?, 'E', '', '[]', ?, '[]', '[]')")
      .run("r2", JSON.stringify(["p2"]));
    const view = await open(data, "r1");
    await waitFor(() => expect(listed()).toEqual(["Ada", "Cy"]));
    view.unmount();
    for (const roster of ["r2", "missing"]) {
      harness.bridge.sqlite.prepare("update games set roster = ?").run(roster);
      clearGamesCache();
      await useGameStore.getState().fetchGames();
      const again = render(<FormScoreEntry gameData={useGameStore.getState().games[0]} />);
      await waitFor(() => expect(listed()).toEqual(["Ada", "Bo", "Cy"]));
      again.unmount();
    }
  });

  it("the reader's code fills the search and disarms without picking anyone; arming moves the focus to the search", async () => {
    // The page clock is ours from before the reader starts, so that the scan's first quiet gap
    // is timed on the clock the keys are stamped with, however slowly the machine got there.
    let clock = 50_000;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    await open();
    await waitFor(() => expect(listed()).toHaveLength(3));
    const search = screen.getByPlaceholderText("Search players...");
    fireEvent.click(screen.getByRole("button", { name: "Arm reader" }));
    expect(search).toHaveAttribute("data-armed");
    expect(document.activeElement).toBe(search);
    for (const [i, key] of [..."0a0b0c0d", "Enter"].entries()) {
      clock += i === 0 ? 1000 : 10;
      act(() => {
        document.activeElement!.dispatchEvent(keyDownAt(key, clock));
      });
    }
    expect(search).toHaveValue("0a0b0c0d");
    expect(search).not.toHaveAttribute("data-armed");
    expect(listed()).toEqual(["Ada"]);
    expect(document.querySelector("[data-selected-player]")).toBeNull();

    // Disarming by the button empties the search; a code matching nobody says so.
    fireEvent.click(screen.getByRole("button", { name: "Arm QR reader" }));
    fireEvent.click(screen.getByRole("button", { name: "Arm reader" }));
    expect(search).toHaveValue("");
    fireEvent.change(search, { target: { value: "deadbeef" } });
    expect(screen.getByText("No players found")).toBeInTheDocument();
  });

  it("draws a long list a step at a time as it is scrolled, from the top again for a new search", async () => {
    const put = harness.bridge.sqlite.prepare("insert into players (snowflake, name, data) values (?, ?, '{}')");
    for (let i = 0; i < 120; i++) put.run(`m${i}`, `Member ${String(i).padStart(3, "0")}`);
    await open();
    await waitFor(() => expect(listed()).toHaveLength(50));
    const list = document.querySelector("[data-player-list]") as HTMLElement;
    Object.defineProperty(list, "scrollHeight", { value: 2000, configurable: true });
    Object.defineProperty(list, "clientHeight", { value: 160, configurable: true });
    list.scrollTop = 1800;
    fireEvent.scroll(list);
    expect(listed()).toHaveLength(100);
    fireEvent.change(screen.getByPlaceholderText("Search players..."), { target: { value: "Member 0" } });
    expect(listed()).toHaveLength(50);
    expect(listed()[0]).toBe("Member 000");
  });

  it("a game of 5,000 units draws its inputs twenty at a time as the form is scrolled; a typed value saves", async () => {
    const seen: Array<(entries: Array<{ isIntersecting: boolean }>) => void> = [];
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        constructor(callback: (entries: Array<{ isIntersecting: boolean }>) => void) {
          seen.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    onTestFinished(() => void vi.unstubAllGlobals());
    const units = Array.from({ length: 5000 }, (_, i) => ({ id: i + 1, name: `unit ${i}`, type: "score" as const }));
    await open({ mechanics: { units } });
    const inputs = () => document.querySelectorAll("[data-unit-inputs] input").length;
    expect(inputs()).toBe(20);
    act(() => seen.at(-1)!([{ isIntersecting: true }]));
    expect(inputs()).toBe(40);
    await pick("Ada");
    type(field(33), "12");
    addScore();
    await waitFor(() => expect(scores()).toEqual([{ player: "p1", game: "900", unit_id: 33, unit_type: "score", datum: 12 }]));
  });

  it("resolves avatars one at a time, each once, with the generated one for a file that cannot be read", async () => {
    harness.bridge.sqlite.prepare("update players set data = ? where snowflake = 'p1'").run(JSON.stringify({ avatarImage: "player_1.png" }));
    harness.bridge.sqlite.prepare("update players set data = ? where snowflake = 'p2'").run(JSON.stringify({ avatarImage: "missing.png" }));
    harness.bridge.sqlite.prepare("update players set data = ? where snowflake = 'p3'").run(JSON.stringify({ avatarImage: "data:image/png;base64,AAAA" }));
    let inFlight = 0;
    let most = 0;
    harness.bridge.handle("get_background_image_data", async ({ fileName }) => {
      inFlight++;
      most = Math.max(most, inFlight);
      await new Promise((r) => setTimeout(r, 5));
      inFlight--;
      if (fileName === "missing.png") throw "Image file not found";
      return "data:image/png;base64,QURB";
    });
    await open();
    const avatars = () => [...document.querySelectorAll("[data-player] img")].map((i) => i.getAttribute("src"));
    await waitFor(() => expect(avatars()).toEqual(["data:image/png;base64,QURB", generatedAvatar("p2", 40), "data:image/png;base64,AAAA"]));
    expect(most).toBe(1);
    const search = screen.getByPlaceholderText("Search players...");
    fireEvent.change(search, { target: { value: "a" } });
    fireEvent.change(search, { target: { value: "" } });
    await pick("Ada");
    expect(document.querySelector("[data-selected-player] img")).toHaveAttribute("src", "data:image/png;base64,QURB");
    expect(harness.bridge.calls.filter((c) => c.cmd === "get_background_image_data")).toHaveLength(2);
  });

  describe("by keyboard", () => {
    const search = () => screen.getByPlaceholderText("Search players...");
    const notice = () => screen.getByRole("status");
    const enter = (target: Element, at = performance.now()) => act(() => void target.dispatchEvent(keyDownAt("Enter", at)));

    it("a pick moves to the first value, Enter there saves, and the focus is back in the search with a polite notice", async () => {
      await open();
      await waitFor(() => expect(listed()).toHaveLength(3));
      expect(notice()).toHaveAttribute("aria-live", "polite");
      expect(notice()).toHaveTextContent("");
      // A value typed before the pick survives the move into its field.
      type(field(LAP), "1:30");
      type(field(POINTS), "120");
      await pick("Ada");
      expect(document.activeElement).toBe(field(POINTS));
      expect(field(POINTS)).toHaveValue("120");
      enter(field(POINTS));
      await waitFor(() => expect(count("scores")).toBe(2));
      await waitFor(() => expect(document.activeElement).toBe(search()));
      expect(notice()).toHaveTextContent("Saved lap time 1:30 and 120 points for Ada");

      // The second score: the picked player's button gone, a flag ticked, Enter on the box.
      await pick("Bo");
      expect(document.activeElement).toBe(field(POINTS));
      fireEvent.click(screen.getByLabelText("Bonus"));
      enter(screen.getByLabelText("Bonus"));
      await waitFor(() => expect(notice()).toHaveTextContent("Saved bonus yes for Bo"));
      expect(document.activeElement).toBe(search());
      // Choosing another player leaves the focus in the search, not on the page.
      await pick("Cy");
      fireEvent.click(document.querySelector("[data-selected-player]")!);
      expect(document.activeElement).toBe(search());
    });

    it("a refused value keeps the focus and the values and says why; a success clears it", async () => {
      await open();
      await pick("Ada");
      type(field(POINTS), "0x10");
      enter(field(POINTS));
      expect(await screen.findByRole("alert")).toHaveTextContent("Please enter Points as a whole number");
      expect(count("scores")).toBe(0);
      expect(field(POINTS)).toHaveValue("0x10");
      type(field(POINTS), "16");
      enter(field(POINTS));
      await waitFor(() => expect(notice()).toHaveTextContent("Saved 16 points for Ada"));
      expect(screen.queryByRole("alert")).toBeNull();
    });

    it("after a player found by the reader, the reader is armed again for the next score; after a typed search it is not", async () => {
      // The page clock is ours from before the reader starts (see the reader case above).
      let clock = 50_000;
      vi.spyOn(performance, "now").mockImplementation(() => clock);
      await open();
      await waitFor(() => expect(listed()).toHaveLength(3));
      const scan = (code: string) => {
        for (const [i, key] of [...code, "Enter"].entries()) {
          clock += i === 0 ? 1000 : 10;
          act(() => void document.activeElement!.dispatchEvent(keyDownAt(key, clock)));
        }
      };
      fireEvent.click(screen.getByRole("button", { name: "Arm reader" }));
      scan("0a0b0c0d");
      expect(search()).not.toHaveAttribute("data-armed");
      await pick("Ada");
      type(field(POINTS), "5");
      enter(field(POINTS), (clock += 1000));
      await waitFor(() => expect(search()).toHaveAttribute("data-armed"));
      expect(document.activeElement).toBe(search());
      scan("0a0b0c0d");
      expect(listed()).toEqual(["Ada"]);
      await pick("Ada");
      type(field(POINTS), "6");
      enter(field(POINTS), (clock += 1000));
      await waitFor(() => expect(count("scores")).toBe(2));
      // That player too came from the reader: armed once more.
      await waitFor(() => expect(search()).toHaveAttribute("data-armed"));
      fireEvent.click(screen.getByRole("button", { name: "Arm reader" }));
      fireEvent.change(search(), { target: { value: "Bo" } });
      await pick("Bo");
      type(field(POINTS), "7");
      enter(field(POINTS), (clock += 1000));
      await waitFor(() => expect(count("scores")).toBe(3));
      expect(search()).not.toHaveAttribute("data-armed");
    });

    it("a tag scanned into a value field is not saved by the scan's own Enter", async () => {
      await open();
      await pick("Ada");
      let clock = 80_000;
      fireEvent.focus(field(POINTS));
      for (const [i, key] of [..."12345678"].entries()) {
        clock += i === 0 ? 1000 : 12;
        act(() => void field(POINTS).dispatchEvent(keyDownAt(key, clock)));
      }
      fireEvent.change(field(POINTS), { target: { value: "12345678" } });
      enter(field(POINTS), (clock += 12));
      // A submit would have begun at once, holding the button until it ends.
      expect(screen.getByRole("button", { name: "Add Score" })).toBeEnabled();
      expect(document.querySelector("[data-selected-player]")).toHaveTextContent("Ada");
      // The operator's own Enter, at a typing pace, saves what stands in the field.
      enter(field(POINTS), clock + 800);
      await waitFor(() => expect(count("scores")).toBe(1));
    });
  });
});
