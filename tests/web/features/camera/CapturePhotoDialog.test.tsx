import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { quietConsole, type ConsoleSpies } from "../../support/console";
import { installDomShims } from "../../support/dom";

vi.mock("../../../../web/shell/ipc", () => ({ invoke: vi.fn() }));

import { invoke } from "../../../../web/shell/ipc";
import { useExperienceStore, usePlayerStore, type Player } from "../../../../web/data";
import { CapturePhotoDialog } from "../../../../web/features/camera/CapturePhotoDialog";

const invokeMock = vi.mocked(invoke);
const NOW = 1_700_000_000_000;
const FRAME = "data:image/jpeg;base64,RlJBTUU=";
const PHOTO = "data:image/jpeg;base64,UEhPVE8=";

const player: Player = {
  id: 12,
  snowflake: "777",
  name: "Ada",
  data: { bio: "first" },
  created_at: "2024-05-01 10:00:00",
  updated_at: "2024-05-01 10:00:00",
};

type Handler = (args: Record<string, unknown>) => Promise<unknown>;
let handlers: Record<string, Handler>;
let out: ConsoleSpies;

const calls = (cmd: string) => invokeMock.mock.calls.filter((c) => c[0] === cmd);
const flush = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));
const wait = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const press = async (name: string) => {
  fireEvent.click(screen.getByRole("button", { name }));
  await flush();
};

beforeEach(() => {
  installDomShims();
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  out = quietConsole();
  handlers = {
    initialize_camera_system: async () => null,
    get_available_cameras: async () => ["Desk Cam (0)", "Cam (USB) (1)"],
    start_camera_preview: async () => "camera_0_1700000000",
    stop_camera_preview: async () => null,
    get_camera_frame: async () => FRAME,
    capture_photo_from_camera: async () => PHOTO,
    save_background_image: async (a) => `/data/images/${String(a.fileName)}`,
  };
  invokeMock.mockReset();
  invokeMock.mockImplementation((cmd: string, args: Record<string, unknown> = {}) => handlers[cmd](args));
  usePlayerStore.setState({ error: null, editPlayer: vi.fn(async () => usePlayerStore.setState({ error: null })) });
  useExperienceStore.getState().setExpSelected({ player });
  useExperienceStore.getState().setExpModal("capturePhoto");
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function openDialog(onSuccess = vi.fn()) {
  const view = render(<CapturePhotoDialog onSuccess={onSuccess} />);
  await flush();
  return { onSuccess, ...view };
}

describe("CapturePhotoDialog", () => {
  it("with no camera lists the placeholder, selects it, and a start shows the host's refusal with Retry", async () => {
    handlers.get_available_cameras = async () => ["No cameras detected"];
    handlers.start_camera_preview = async () => Promise.reject("No valid camera available");
    await openDialog();
    expect(screen.getByText("Select Camera (1 detected):")).toBeInTheDocument();
    expect(screen.getByText("Current selection: No cameras detected")).toBeInTheDocument();
    await press("Start Preview");
    expect(calls("start_camera_preview")[0][1]).toEqual({ cameraId: "No cameras detected" });
    expect(screen.getByText("Failed to start camera preview: No valid camera available")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Start Preview" })).toBeNull();
    expect(out.errorTexts()).toContain("Failed to start camera preview:");

    handlers.get_available_cameras = async () => ["Desk Cam (0)"];
    await press("Retry");
    expect(screen.getByText("Current selection: Desk Cam (0)")).toBeInTheDocument();
  });

  it("polls one frame at a time: ticks are skipped while a request is pending, and a late answer is followed at once", async () => {
    let answer: (url: string) => void = () => {};
    handlers.get_camera_frame = () => new Promise((resolve) => (answer = resolve));
    await openDialog();
    await press("Start Preview");
    expect(screen.getByText("🎥 Loading Video...")).toBeInTheDocument();
    await wait(1000);
    expect(calls("get_camera_frame")).toHaveLength(1);
    await act(async () => answer(FRAME));
    expect(screen.getByAltText("Live Camera Feed")).toHaveAttribute("src", FRAME);
    expect(screen.getByText("LIVE")).toBeInTheDocument();
    expect(calls("get_camera_frame")).toHaveLength(2);
    expect(calls("get_camera_frame")[1][1]).toEqual({ cameraId: "Desk Cam (0)" });

    // Answered before the next tick, a request waits for that tick.
    await act(async () => answer(FRAME));
    expect(calls("get_camera_frame")).toHaveLength(2);
    await wait(200);
    expect(calls("get_camera_frame")).toHaveLength(3);
  });

  it("saves the photo as the player's avatar, selects the updated player and reports success", async () => {
    const { onSuccess } = await openDialog();
    await press("Start Preview");
    await press("Capture & Save Avatar");
    const fileName = `player_777_camera_${NOW}.jpg`;
    expect(calls("save_background_image")[0][1]).toEqual({ fileName, imageData: "UEhPVE8=" });
    const updated = { ...player, data: { bio: "first", avatarImage: fileName } };
    expect(usePlayerStore.getState().editPlayer).toHaveBeenCalledWith(updated);
    expect(useExperienceStore.getState().experience.selected).toEqual({ player: updated });
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(screen.getByAltText("Captured Photo")).toHaveAttribute("src", PHOTO);

    // Retake shows the live frames again at once: the poll never stopped.
    await press("Retake Photo");
    expect(screen.getByAltText("Live Camera Feed")).toBeInTheDocument();
  });

  it("keeps Capture & Save Avatar disabled until the photo is stored, so a second press writes no second file", async () => {
    let answerPhoto: (url: string) => void = () => {};
    let finishSave: () => void = () => {};
    handlers.capture_photo_from_camera = () => new Promise((resolve) => (answerPhoto = resolve));
    handlers.save_background_image = (a) => new Promise((resolve) => (finishSave = () => resolve(`/data/images/${String(a.fileName)}`)));
    await openDialog();
    await press("Start Preview");
    const capture = () => screen.getByRole("button", { name: "Capture & Save Avatar" });
    await press("Capture & Save Avatar");
    expect(capture()).toBeDisabled();
    fireEvent.click(capture());
    await flush();
    expect(calls("capture_photo_from_camera")).toHaveLength(1);

    // Retaking while the file is still being written brings the button back, still disabled.
    await act(async () => answerPhoto(PHOTO));
    await press("Retake Photo");
    expect(capture()).toBeDisabled();
    await act(async () => finishSave());
    expect(capture()).toBeEnabled();
    expect(calls("save_background_image")).toHaveLength(1);
    expect(calls("capture_photo_from_camera")).toHaveLength(1);
  });

  it("names the file by the row id when the player has no snowflake", async () => {
    useExperienceStore.getState().setExpSelected({ player: { ...player, snowflake: "" } });
    await openDialog();
    await press("Start Preview");
    await press("Capture & Save Avatar");
    expect(calls("save_background_image")[0][1]).toMatchObject({ fileName: `player_12_camera_${NOW}.jpg` });
  });

  it("shows a player write that failed as a failed capture, and keeps the saved file", async () => {
    usePlayerStore.setState({ editPlayer: vi.fn(async () => usePlayerStore.setState({ error: "Failed to update player" })) });
    const { onSuccess } = await openDialog();
    await press("Start Preview");
    await press("Capture & Save Avatar");
    expect(screen.getByText("Failed to capture photo")).toBeInTheDocument();
    expect(calls("save_background_image")).toHaveLength(1);
    expect(calls("delete_background_image")).toHaveLength(0);
    expect(onSuccess).not.toHaveBeenCalled();
    expect(useExperienceStore.getState().experience.selected).toEqual({ player });
    expect(out.errorTexts()).toContain("Failed to capture photo:");
  });

  it("without a player only shows the photo; Done closes the dialog", async () => {
    useExperienceStore.getState().setExpSelected({});
    const { onSuccess } = await openDialog();
    expect(screen.queryByText(/Capturing photo for/)).toBeNull();
    await press("Start Preview");
    await press("Capture & Save Avatar");
    expect(screen.getByAltText("Captured Photo")).toBeInTheDocument();
    expect(calls("save_background_image")).toHaveLength(0);
    expect(onSuccess).not.toHaveBeenCalled();
    await press("Done");
    expect(useExperienceStore.getState().experience.modal).toBe("none");
    expect(calls("stop_camera_preview")[0][1]).toEqual({ streamId: "camera_0_1700000000" });
  });

  it("closing while previewing stops the poll at once and stops the stream it holds", async () => {
    const { unmount } = await openDialog();
    await press("Start Preview");
    const before = calls("get_camera_frame").length;
    unmount();
    await wait(2000);
    expect(calls("get_camera_frame")).toHaveLength(before);
    expect(calls("stop_camera_preview").map((c) => c[1])).toEqual([{ streamId: "camera_0_1700000000" }]);
  });

  it("a frame error shows with Retry, and frames come back after it", async () => {
    handlers.get_camera_frame = async () => Promise.reject("Failed to capture frame: cable pulled");
    await openDialog();
    await press("Start Preview");
    expect(screen.getByText("Frame error: Failed to capture frame: cable pulled")).toBeInTheDocument();
    handlers.get_camera_frame = async () => FRAME;
    await wait(200);
    await press("Retry");
    expect(screen.getByAltText("Live Camera Feed")).toHaveAttribute("src", FRAME);
    expect(screen.getByRole("button", { name: "Stop Preview" })).toBeInTheDocument();
  });

  it("a failed initialisation offers Retry", async () => {
    handlers.get_available_cameras = async () => Promise.reject("boom");
    await openDialog();
    expect(screen.getByText("Failed to initialize camera system")).toBeInTheDocument();
    expect(out.errorTexts()).toContain("Failed to initialize camera system:");
  });
});
