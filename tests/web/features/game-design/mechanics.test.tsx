import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { FormGameMechanics } from "../../../../web/features/game-design/FormGameMechanics";
import { generateSnowflake, useGameStore, useScoreStore } from "../../../../web/data";
import { harness, installStoreHarness } from "../../support/storeHarness";
import { choose, save, selectGame, storedData, updates } from "./support";

installStoreHarness();
beforeEach(() => useScoreStore.setState({ gameScores: {}, scores: [], loading: false, error: null }));

// A unit id as the form makes them: a snowflake as a double, far above 2^53.
const BIG = Number(generateSnowflake());
const units = [
  { id: BIG, name: "points", type: "score" },
  { id: 7, name: "", type: "flag" },
];

function seedScores(unit: number, n: number, game = "11") {
  const put = harness.bridge.sqlite.prepare("insert into scores (snowflake, player, game, unit_id, unit_type, datum) values (?, 'p1', ?, ?, 'score', 1)");
  harness.bridge.sqlite.transaction(() => {
    for (let i = 0; i < n; i++) put.run(`s${unit}-${i}-${game}`, game, BigInt(unit));
  })();
}
const scoreRows = (unit: number) =>
  Number((harness.bridge.sqlite.prepare("select count(*) as n from scores where unit_id = ?").get(BigInt(unit)) as { n: bigint }).n);

const rows = () => screen.getAllByTestId("unit-row");

describe("units", () => {
  it("names are lower-cased as typed, new units are score units with fresh ids, empty names save", async () => {
    const user = userEvent.setup();
    await selectGame({ mechanics: { units: [units[0]] }, other: 1 }, { name: "Qz" });
    render(<FormGameMechanics />);
    await waitFor(() => expect(within(rows()[0]).getByText("0")).toBeInTheDocument());
    await user.type(within(rows()[0]).getByRole("textbox"), "Coins");
    expect(within(rows()[0]).getByRole("textbox")).toHaveValue("pointscoins");
    await user.click(screen.getByRole("button", { name: /Add Unit/ }));
    await save(user);
    const saved = storedData().mechanics.units;
    expect(saved).toHaveLength(2);
    expect(saved[0]).toEqual({ id: BIG, name: "pointscoins", type: "score" });
    expect(saved[1]).toMatchObject({ name: "", type: "score" });
    expect(typeof saved[1].id).toBe("number");
    expect(saved[1].id).not.toBe(BIG);
    expect(storedData().other).toBe(1);
  });

  it("a game without mechanics shows the default unit; an empty list shows the message", async () => {
    await selectGame({});
    const { unmount } = render(<FormGameMechanics />);
    expect(within(rows()[0]).getByRole("textbox")).toHaveValue("points");
    unmount();
    useGameStore.setState({ games: [{ ...useGameStore.getState().games[0], data: { mechanics: { units: [] } } }] });
    render(<FormGameMechanics />);
    expect(screen.getByText('No units defined. Click "Add Unit" to create your first game unit.')).toBeInTheDocument();
  });

  it("the last unit cannot be removed; another can, and leaves the displays without its id", async () => {
    const user = userEvent.setup();
    const displays = [
      { title: "A", category: "table", sortUnit: 7, filteredUnits: [String(BIG), "7"], rows: 5 },
      { title: "B", category: "table", sortUnit: BIG, filteredUnits: ["7"], rows: 5 },
    ];
    await selectGame({ mechanics: { units }, displays });
    render(<FormGameMechanics />);
    await waitFor(() => expect(screen.getAllByRole("button", { name: "Remove unit" })).toHaveLength(2));
    await user.click(screen.getAllByRole("button", { name: "Remove unit" })[1]);
    const last = screen.getByRole("button", { name: "Cannot remove the last unit" });
    expect(last).toBeDisabled();
    await save(user);
    expect(storedData().mechanics.units).toEqual([units[0]]);
    expect(storedData().displays).toEqual([
      { title: "A", category: "table", filteredUnits: [String(BIG)], rows: 5 },
      { title: "B", category: "table", sortUnit: BIG, filteredUnits: [], rows: 5 },
    ]);
  });
});

describe("a long list of units", () => {
  it("draws a step of rows at a time, and saves them all", async () => {
    const user = userEvent.setup();
    const many = Array.from({ length: 5000 }, (_, i) => ({ id: i + 1, name: `u${i}`, type: "score" }));
    await selectGame({ mechanics: { units: many } });
    render(<FormGameMechanics />);
    expect(rows()).toHaveLength(20);
    await save(user);
    expect(storedData().mechanics.units).toHaveLength(5000);
  });
});

describe("units with scores", () => {
  it("counts every score of a unit, past the first thousand, and locks type and removal", async () => {
    const user = userEvent.setup();
    seedScores(BIG, 1500);
    seedScores(BIG, 4, "other game");
    await selectGame({ mechanics: { units } });
    render(<FormGameMechanics />);
    const clear = await screen.findByRole("button", { name: "Clear all 1500 score(s) for this unit" });
    expect(within(rows()[0]).getByLabelText("Type locked while the unit has scores")).toBeInTheDocument();
    expect(within(rows()[0]).queryByRole("button", { name: /Remove unit/ })).toBeNull();
    expect(within(rows()[1]).getByText("0")).toBeInTheDocument();
    // A locked type ignores a choice.
    await choose(user, "Flag", "Time", rows()[1]);
    expect(clear).toBeInTheDocument();
  });

  it("shows no total and offers no removal until the game's scores are read", async () => {
    harness.bridge.failOn("plugin:sql|select", "busy", { times: Infinity, when: ({ query }) => /from "scores"/.test(String(query)) });
    await selectGame({ mechanics: { units } });
    render(<FormGameMechanics />);
    expect(within(rows()[1]).getByText("…")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Remove unit" })).toBeNull();
  });

  it("writes the console lines of each total once, with the sizes of the lists", async () => {
    const user = userEvent.setup();
    seedScores(BIG, 3);
    seedScores(7, 2);
    seedScores(BIG, 4, "other game");
    await selectGame({ mechanics: { units } });
    render(<FormGameMechanics />);
    await screen.findByRole("button", { name: "Clear all 3 score(s) for this unit" });
    const lines = () => harness.out.log.mock.calls.filter((c) => ["Calculating total for unit ID:", "All scores:", "Filtered scores:"].includes(String(c[0])));
    await waitFor(() => expect(lines()).toHaveLength(6));
    expect(lines()).toEqual([
      ["Calculating total for unit ID:", BIG],
      ["All scores:", 5],
      ["Filtered scores:", 3],
      ["Calculating total for unit ID:", 7],
      ["All scores:", 5],
      ["Filtered scores:", 2],
    ]);
    // A keystroke in a name works out no total again.
    await user.type(within(rows()[1]).getByRole("textbox"), "x");
    expect(lines()).toHaveLength(6);
  });

  it("totals follow scores saved while the tab is open, and scores another page cleared", async () => {
    seedScores(BIG, 5);
    seedScores(7, 2);
    await selectGame({ mechanics: { units } });
    render(<FormGameMechanics />);
    await screen.findByRole("button", { name: "Clear all 2 score(s) for this unit" });
    // Saved here: appended to the game's kept list in place.
    await useScoreStore.getState().createScore({ game: "11", player: "p2", unit_id: 7, unit_type: "flag", datum: 1 });
    await screen.findByRole("button", { name: "Clear all 3 score(s) for this unit" });
    // Cleared by another page: the next read takes the rows out.
    harness.bridge.sqlite.prepare("delete from scores where unit_id = ?").run(BigInt(BIG));
    await useScoreStore.getState().fetchScoresByGame("11");
    await waitFor(() => expect(within(rows()[0]).getByText("0")).toBeInTheDocument());
    expect(within(rows()[1]).getByText("3")).toBeInTheDocument();
  });

  it.each([
    [1, "You are about to permanently delete 1 score for the unit", "Delete 1 Score"],
    [3, "You are about to permanently delete 3 scores for the unit", "Delete 3 Scores"],
  ])("clearing %i score(s) asks for the exact name, then deletes them in the database", async (n, text, buttonText) => {
    const user = userEvent.setup();
    seedScores(BIG, n);
    await selectGame({ mechanics: { units } });
    render(<FormGameMechanics />);
    await user.click(await screen.findByRole("button", { name: `Clear all ${n} score(s) for this unit` }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent(`${text} "points".`);
    const button = within(dialog).getByRole("button", { name: buttonText });
    const input = within(dialog).getByPlaceholderText('Type "points" to confirm');
    for (const typed of ["Points", "point", "points "]) {
      await user.clear(input);
      await user.type(input, typed);
      expect(button).toBeDisabled();
    }
    await user.clear(input);
    await user.type(input, "points");
    await user.click(button);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(scoreRows(BIG)).toBe(0);
    // The unit is unlocked at once; nothing about it was saved.
    expect(await screen.findAllByRole("button", { name: "Remove unit" })).toHaveLength(2);
    expect(updates()).toHaveLength(0);
  });

  it("a unit without a name is cleared by typing its id, never by an empty text", async () => {
    const user = userEvent.setup();
    seedScores(7, 2);
    await selectGame({ mechanics: { units } });
    render(<FormGameMechanics />);
    await user.click(await screen.findByRole("button", { name: "Clear all 2 score(s) for this unit" }));
    const dialog = await screen.findByRole("dialog");
    // The words say what is typed: the id, not a name.
    expect(dialog).toHaveTextContent('You are about to permanently delete 2 scores for the unnamed unit with the id "7".');
    expect(dialog).toHaveTextContent("To confirm, please type the unit id below:");
    expect(dialog).not.toHaveTextContent("unit name");
    const button = within(dialog).getByRole("button", { name: "Delete 2 Scores" });
    expect(button).toBeDisabled();
    await user.type(within(dialog).getByPlaceholderText('Type "7" to confirm'), "7");
    await user.click(button);
    await waitFor(() => expect(scoreRows(7)).toBe(0));
  });

  it("a failed deletion keeps the dialog open with its text", async () => {
    const user = userEvent.setup();
    seedScores(BIG, 2);
    await selectGame({ mechanics: { units } });
    render(<FormGameMechanics />);
    await user.click(await screen.findByRole("button", { name: "Clear all 2 score(s) for this unit" }));
    const dialog = await screen.findByRole("dialog");
    await user.type(within(dialog).getByRole("textbox"), "points");
    harness.bridge.failOn("plugin:sql|select", "locked", { when: ({ query }) => /^delete/.test(String(query)) });
    harness.bridge.failOn("plugin:sql|execute", "locked", { when: ({ query }) => /^delete/.test(String(query)) });
    await user.click(within(dialog).getByRole("button", { name: "Delete 2 Scores" }));
    await waitFor(() => expect(harness.out.error).toHaveBeenCalledWith("Failed to delete scores:", expect.anything()));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(within(dialog).getByRole("textbox")).toHaveValue("points");
    expect(scoreRows(BIG)).toBe(2);
  });
});
