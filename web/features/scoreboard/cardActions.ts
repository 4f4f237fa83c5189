import { useExperienceStore, useGameStore } from "../../data";
import { currentWindow, invoke } from "../../shell/ipc";

// What a display card's buttons do. Each reads the stores at the moment of the press.

/** The size a display window opens at. */
export const DISPLAY_WINDOW_SIZE = { width: 1024, height: 800 } as const;

/** Shows the display in the controller's full-window dialog. */
export function previewDisplay(displayIndex: number): void {
  const { setExpSubSelected, setExpModal } = useExperienceStore.getState();
  setExpSubSelected(displayIndex);
  setExpModal("displayTable");
}

/** The preview, with the controller window put into full screen. */
export async function showDisplayFullScreen(displayIndex: number): Promise<void> {
  previewDisplay(displayIndex);
  try {
    await currentWindow.setFullscreen(true);
  } catch (failure) {
    // The dialog stays open: the operator still sees the display, only not full screen.
    console.error("Failed to toggle fullscreen:", failure);
  }
}

/** Opens the display in a window of its own. A second window for one display is refused by the host. */
export async function openDisplayWindow(game: string | undefined, displayIndex: number): Promise<void> {
  const snowflake = game ? (useGameStore.getState().getGameBySnowflake(game)?.snowflake ?? game) : "";
  if (!snowflake) {
    console.error("No game available for new window");
    return;
  }
  try {
    await invoke("create_display_window", { game: snowflake, displayIndex, ...DISPLAY_WINDOW_SIZE });
  } catch (failure) {
    console.error("Failed to open display window:", failure);
  }
}

/** Opens the display configuration form on this display, staying on the game. */
export function editDisplay(game: string | undefined, displayIndex: number): void {
  if (!game) {
    console.error("No game available for configuration");
    return;
  }
  const record = useGameStore.getState().getGameBySnowflake(game);
  if (!record) {
    console.error("Game data not found");
    return;
  }
  const experience = useExperienceStore.getState();
  // Selecting clears the display index and a view change resets the tab: both come after.
  experience.setExpSelected({ game: record });
  experience.setExpSubSelected(displayIndex);
  experience.setExpView("game");
  experience.setExpSubView("displayConfig");
}
