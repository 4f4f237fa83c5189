import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useRef } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { useExperienceStore, useGameStore, usePlayerStore, useRosterStore, type Game, type Player } from "../../../../web/data";
import { Header } from "../../../../web/features/navigation/Header";
import { ModalHost } from "../../../../web/features/navigation/ModalHost";
import { NavBar } from "../../../../web/features/navigation/NavBar";
import { checkWindowType } from "../../../../web/features/navigation/windowCheck";
import { controllerDialogs } from "../../../../web/pages/controller/dialogs";
import { installTestBridge, type TestBridge } from "../../support/sqlBridge";
import { installDomShims } from "../../support/dom";
import { rosterWith } from "../../support/records";

const game: Game = { id: 1, snowflake: "g1", name: "Quiz Night", description: "", data: {}, roster: null, created_at: null, updated_at: null };
const player: Player = { id: 2, snowflake: "p1", name: "Zed", data: {}, created_at: null, updated_at: null };
const roster = rosterWith({ id: 3 });

const initialExperience = useExperienceStore.getState().experience;
let bridge: TestBridge;

beforeAll(installDomShims);
beforeEach(() => {
  bridge = installTestBridge();
  useExperienceStore.setState({ experience: { ...initialExperience, selected: {} } });
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
  vi.restoreAllMocks();
});

const select = (selected: object) => act(() => useExperienceStore.getState().setExpSelected(selected as never));

describe("Header", () => {
  it("shows the product line and no menu while nothing is selected", () => {
    render(<Header />);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("PLEXADROME • High Scores Made Easy!");
    expect(screen.queryByText("Options")).toBeNull();
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();
  });

  it("falls back to the product line for a record with an empty name", () => {
    select({ player: { ...player, name: "" } });
    render(<Header />);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("PLEXADROME • High Scores Made Easy!");
    expect(screen.getByText("Options")).toBeInTheDocument();
  });

  it.each([
    ["game", { game }, ["Edit", "Delete"], "deleteGame"],
    ["roster", { roster }, ["Edit", "Delete"], "deleteRoster"],
    ["player", { player }, ["Edit", "Delete", "Upload Image", "Capture Photo", "Alternate IDs"], "deletePlayer"],
  ])("offers the %s menu and opens its delete dialog", async (_, selected, items, deleteModal) => {
    const user = userEvent.setup();
    select(selected);
    render(<Header />);
    await user.click(screen.getByText("Options"));
    const menu = await screen.findByRole("menu");
    expect(
      within(menu)
        .getAllByRole("menuitem")
        .map((i) => i.textContent),
    ).toEqual(items);
    await user.click(within(menu).getByText("Delete"));
    expect(useExperienceStore.getState().experience.modal).toBe(deleteModal);
  });

  it.each([
    ["game", { game }, "home"],
    ["player", { player }, "players"],
    ["roster", { roster }, "rosters"],
  ])("goes back from a %s to its list with nothing selected", async (_, selected, view) => {
    const user = userEvent.setup();
    act(() => {
      useExperienceStore.getState().setExpModal("editGame");
      useExperienceStore.getState().setExpSubSelected(2);
    });
    select(selected);
    render(<Header />);
    await user.click(screen.getByRole("button", { name: "Back" }));
    expect(useExperienceStore.getState().experience).toMatchObject({ view, modal: "none", selected: {}, subSelected: null });
  });
});

describe("Header avatar upload", () => {
  it("saves the picked file, shows Uploading... meanwhile, selects the updated player and empties the chooser", async () => {
    const user = userEvent.setup();
    vi.spyOn(console, "log").mockImplementation(() => {});
    bridge.sqlite.prepare("INSERT INTO players (snowflake, name, data) VALUES ('p1', 'Zed', '{\"bio\":\"\"}')").run();
    await usePlayerStore.getState().fetchPlayers();
    const stored = usePlayerStore.getState().players[0];
    let release!: () => void;
    const saved: string[] = [];
    bridge.handle("save_background_image", (a) => {
      saved.push(a.fileName as string);
      return new Promise((r) => (release = () => r(`/images/${String(a.fileName)}`)));
    });
    select({ player: stored });
    render(<Header />);
    const chooser = screen.getByTestId<HTMLInputElement>("header-file");
    await user.upload(chooser, new File([new Uint8Array([137, 80, 78, 71])], "face.PNG", { type: "image/png" }));
    await vi.waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]).toMatch(/^player_p1_\d+\.PNG$/);
    await user.click(screen.getByText("Options"));
    const menu = await screen.findByRole("menu");
    expect(within(menu).getAllByText("Uploading...")).toHaveLength(2);
    release();
    await vi.waitFor(() => expect(useExperienceStore.getState().experience.selected).toMatchObject({ player: { data: { bio: "", avatarImage: saved[0] } } }));
    expect(within(menu).getByText("Upload Image")).toBeInTheDocument();
    expect(chooser.value).toBe("");
  });
});

describe("NavBar", () => {
  it("opens the list and clears the selection and the display choice, leaving the dialog alone", async () => {
    const user = userEvent.setup();
    act(() => {
      useExperienceStore.getState().setExpView("game");
      useExperienceStore.getState().setExpSubView("styles");
      useExperienceStore.getState().setExpModal("displayTable");
    });
    select({ game });
    act(() => useExperienceStore.getState().setExpSubSelected(1));
    render(<NavBar view="game" />);
    await user.click(screen.getByText("Players"));
    expect(useExperienceStore.getState().experience).toEqual({
      view: "players",
      subView: "main",
      modal: "displayTable",
      selected: {},
      subSelected: null,
    });
  });
});

describe("ModalHost", () => {
  function Host() {
    const modal = useExperienceStore((s) => s.experience.modal);
    return <ModalHost selectedModal={modal} isOpen={modal !== "none"} dialogs={controllerDialogs} />;
  }

  function stubFetches() {
    const order: string[] = [];
    useGameStore.setState({ fetchGames: async () => void order.push("games") });
    usePlayerStore.setState({ fetchPlayers: async () => void order.push("players") });
    useRosterStore.setState({ fetchRosters: async () => void order.push("rosters") });
    return order;
  }

  const windowCalls = () => bridge.calls.filter((c) => c.cmd.startsWith("plugin:window|"));

  it.each([
    ["Escape", async (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
    ["the close button", async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Close" }))],
    [
      "a press outside",
      async () => {
        await new Promise((r) => setTimeout(r, 10)); // the outside listener is attached after the opening
        fireEvent.pointerDown(document.body);
      },
    ],
  ])("closing by %s leaves full screen, clears the choice and reloads the lists in order", async (_, close) => {
    const user = userEvent.setup();
    const order = stubFetches();
    let fullscreen = true;
    bridge.handle("plugin:window|is_fullscreen", () => fullscreen);
    bridge.handle("plugin:window|set_fullscreen", (a) => void (fullscreen = a.value as boolean));
    act(() => {
      useExperienceStore.getState().setExpSubSelected(0);
      useExperienceStore.getState().setExpModal("displayTable");
    });
    render(<Host />);
    expect(await screen.findByRole("dialog")).toBeInTheDocument();
    // the display close button shows only under the pointer
    await user.hover(screen.getByRole("dialog"));
    await close(user);
    await vi.waitFor(() => expect(order).toEqual(["games", "players", "rosters"]));
    expect(windowCalls()).toEqual([
      { cmd: "plugin:window|is_fullscreen", args: { label: "main" } },
      { cmd: "plugin:window|set_fullscreen", args: { label: "main", value: false } },
    ]);
    expect(useExperienceStore.getState().experience).toMatchObject({ modal: "none", subSelected: null });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("closes even when the window calls fail", async () => {
    const user = userEvent.setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const order = stubFetches();
    bridge.failOn("plugin:window|is_fullscreen", "not allowed");
    act(() => useExperienceStore.getState().setExpModal("newGame"));
    render(<Host />);
    await screen.findByRole("dialog");
    order.length = 0; // the game form loads the rosters when it shows
    await user.keyboard("{Escape}");
    await vi.waitFor(() => expect(order).toEqual(["games", "players", "rosters"]));
    expect(useExperienceStore.getState().experience.modal).toBe("none");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("runs nothing when the dialog is shut by setting the modal to none", async () => {
    const order = stubFetches();
    act(() => useExperienceStore.getState().setExpModal("unknownThing" as never));
    render(<Host />);
    const dialog = await screen.findByRole("dialog");
    // an id without content: only the close button
    expect(
      within(dialog)
        .getAllByRole("button")
        .map((b) => b.getAttribute("aria-label")),
    ).toEqual(["Close"]);
    act(() => useExperienceStore.getState().setExpModal("none"));
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(order).toEqual([]);
    expect(windowCalls()).toEqual([]);
  });

  it("shows the full-screen close button under the pointer and hides it 3 s after the last move or at once on leaving", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
      act(() => useExperienceStore.getState().setExpModal("displayTable"));
      render(<Host />);
      const dialog = await screen.findByRole("dialog");
      const button = screen.getByRole("button", { name: "Close" });
      expect(button).toHaveAttribute("data-visible", "false");
      await user.hover(dialog);
      expect(button).toHaveAttribute("data-visible", "true");
      act(() => {
        vi.advanceTimersByTime(2900);
      });
      await user.hover(button); // another pointer-over restarts the timer
      act(() => {
        vi.advanceTimersByTime(2900);
      });
      expect(button).toHaveAttribute("data-visible", "true");
      act(() => {
        vi.advanceTimersByTime(200);
      });
      expect(button).toHaveAttribute("data-visible", "false");
      await user.hover(dialog);
      expect(button).toHaveAttribute("data-visible", "true");
      fireEvent.pointerOut(dialog);
      expect(button).toHaveAttribute("data-visible", "false");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("ModalHost: focus and names", () => {
  /** A page as the controller composes it: a list that draws itself anew while the players reload. */
  function Page() {
    const modal = useExperienceStore((s) => s.experience.modal);
    const loading = usePlayerStore((s) => s.loading);
    const main = useRef<HTMLElement>(null);
    return (
      <>
        <Header />
        <main ref={main} tabIndex={-1} data-testid="main">
          {loading ? <p>Loading...</p> : <button onClick={() => useExperienceStore.getState().setExpModal("newPlayer")}>Create New Player</button>}
        </main>
        <ModalHost selectedModal={modal} isOpen={modal !== "none"} dialogs={controllerDialogs} fallbackFocus={main} />
      </>
    );
  }

  const initial = { games: useGameStore.getState(), players: usePlayerStore.getState(), rosters: useRosterStore.getState() };
  afterEach(() => {
    useGameStore.setState(initial.games, true);
    usePlayerStore.setState(initial.players, true);
    useRosterStore.setState(initial.rosters, true);
  });

  /** Player fetches that wait until the test lets them finish, flagging loading meanwhile. */
  function slowPlayers() {
    const gates: (() => void)[] = [];
    usePlayerStore.setState({
      loading: false,
      fetchPlayers: async () => {
        usePlayerStore.setState({ loading: true });
        await new Promise<void>((r) => gates.push(r));
        usePlayerStore.setState({ loading: false });
      },
    });
    useGameStore.setState({ fetchGames: async () => {} });
    useRosterStore.setState({ fetchRosters: async () => {} });
    return () => act(() => gates.splice(0).forEach((open) => open()));
  }

  it("gives the focus back to the opener once the reloaded list has drawn it anew", async () => {
    const user = userEvent.setup();
    const finish = slowPlayers();
    render(<Page />);
    await user.click(screen.getByRole("button", { name: "Create New Player" }));
    await vi.waitFor(() => expect(screen.getByRole("dialog")).toContainElement(document.activeElement as HTMLElement));
    await user.keyboard("{Escape}");
    await screen.findByText("Loading...");
    // The opener is gone while the list reloads: the focus waits on the main area, not the page.
    await vi.waitFor(() => expect(document.activeElement).toBe(screen.getByTestId("main")));
    finish();
    await vi.waitFor(() => expect(document.activeElement).toBe(screen.getByRole("button", { name: "Create New Player" })));
  });

  it("gives the focus back to the menu's trigger after a dialog opened from the menu", async () => {
    const user = userEvent.setup();
    slowPlayers();
    select({ player });
    render(<Page />);
    await user.click(screen.getByRole("menuitem", { name: "Options" }));
    await user.click(within(await screen.findByRole("menu")).getByText("Alternate IDs"));
    await screen.findByRole("dialog");
    await user.keyboard("{Escape}");
    await vi.waitFor(() => expect(document.activeElement).toBe(screen.getByRole("menuitem", { name: "Options" })));
  });

  it("puts the focus on the main area when the opener is gone for good", async () => {
    const user = userEvent.setup();
    slowPlayers();
    select({ player });
    render(<Page />);
    await user.click(screen.getByRole("menuitem", { name: "Options" }));
    await user.click(within(await screen.findByRole("menu")).getByText("Delete"));
    await screen.findByRole("dialog");
    // What a successful delete does: nothing is selected any more, so the Options menu goes.
    act(() => {
      useExperienceStore.getState().setExpSelected({});
      useExperienceStore.getState().setExpModal("none");
    });
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await vi.waitFor(() => expect(document.activeElement).toBe(screen.getByTestId("main")));
  });

  it("leaves the focus where the operator put it while the lists reloaded", async () => {
    const user = userEvent.setup();
    const finish = slowPlayers();
    render(
      <>
        <Page />
        <input aria-label="elsewhere" />
      </>,
    );
    await user.click(screen.getByRole("button", { name: "Create New Player" }));
    await screen.findByRole("dialog");
    await user.keyboard("{Escape}");
    await screen.findByText("Loading...");
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    screen.getByRole("textbox", { name: "elsewhere" }).focus();
    finish();
    await screen.findByRole("button", { name: "Create New Player" });
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "elsewhere" }));
  });

  it.each([
    ["newPlayer", {}, "Create Player"],
    ["manageAlternateIds", { player }, "Configure Alternate Ids"],
    ["displayTable", { game: { ...game, data: { displays: [{ title: "Finals Board", rows: 5, category: "table" }] } } }, "Finals Board"],
    ["displayTable", { game: { ...game, data: { displays: "broken" } } }, "Quiz Night"],
  ])("names the dialog %s by what it shows", async (modal, selected, name) => {
    slowPlayers();
    useGameStore.setState({ games: "game" in selected ? [selected.game as Game] : [] });
    select(selected);
    act(() => useExperienceStore.getState().setExpModal(modal as never));
    render(<Page />);
    expect(await screen.findByRole("dialog", { name })).toBeInTheDocument();
  });
});

describe("window check", () => {
  it.each([
    ["display-g1-0", "/", "", ["/display"], "Redirecting to /display for display window"],
    // The query names the game: the display route needs it.
    ["display-g1-0", "/", "?game=42", ["/display?game=42"], "Redirecting to /display for display window"],
    ["display-g1-0", "/display", "?game=42", [], "Already on display route for display window"],
    ["main", "/", "?game=42", [], "Main window - showing main content"],
  ])("label %s at %s%s", (label, pathname, search, navigations, line) => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const navigate = vi.fn();
    checkWindowType({ getLabel: () => label, pathname, search, navigate });
    expect(navigate.mock.calls.map((c) => c[0])).toEqual(navigations);
    expect(log).toHaveBeenCalledWith("App mounted - Window label:", label, "Current pathname:", pathname);
    expect(log).toHaveBeenCalledWith(line);
  });

  it("logs a label that cannot be read and goes on", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const navigate = vi.fn();
    checkWindowType({
      getLabel: () => {
        throw "no bridge";
      },
      pathname: "/",
      navigate,
    });
    expect(error).toHaveBeenCalledWith("Error checking window type:", "no bridge");
    expect(navigate).not.toHaveBeenCalled();
  });
});
