import { refetchAll } from "../../ui/records";

export interface CloseRuleDeps {
  isFullscreen: () => Promise<boolean>;
  setFullscreen: (value: boolean) => Promise<unknown>;
  setExpModal: (modal: "none") => void;
  setExpSubSelected: (index: null) => void;
  fetchGames: () => Promise<unknown>;
  fetchPlayers: () => Promise<unknown>;
  fetchRosters: () => Promise<unknown>;
}

/**
 * What happens when the operator closes a dialog: leave full screen, drop the dialog and the
 * display choice, reload the lists. A failing window call is logged and never keeps the dialog open.
 */
export async function runCloseRule(deps: CloseRuleDeps): Promise<void> {
  try {
    if (await deps.isFullscreen()) await deps.setFullscreen(false);
  } catch (err) {
    console.error("Failed to leave full screen:", err);
  }
  deps.setExpModal("none");
  deps.setExpSubSelected(null);
  await refetchAll(deps.fetchGames, deps.fetchPlayers, deps.fetchRosters);
}
