import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { quietConsole, type ConsoleSpies } from "../support/console";

vi.mock("../../../web/shell/ipc", () => ({ invoke: vi.fn() }));

import { invoke } from "../../../web/shell/ipc";
import { usePlayerStore, useExperienceStore, type Player } from "../../../web/data";
import { uploadAvatarFromHeader } from "../../../web/images/headerUpload";

const invokeMock = vi.mocked(invoke);
const NOW = 1_700_000_000_000;

const player: Player = {
  id: 4,
  snowflake: "123456789",
  name: "Ada",
  data: { bio: "first", alternateIds: { card: "0xABCDEF" } },
  created_at: "2024-05-01 10:00:00",
  updated_at: "2024-05-01 10:00:00",
};

let out: ConsoleSpies;
let alertSpy: ReturnType<typeof vi.fn>;
let editPlayer: Mock<(record: Partial<Player>) => Promise<void>>;
let flags: boolean[];
let cleared: number;

function hooks() {
  return { setUploading: (v: boolean) => flags.push(v), clearChooser: () => void cleared++ };
}

const png = () => new File([new Uint8Array([9, 8, 7])], "me.PNG", { type: "image/png" });

beforeEach(() => {
  out = quietConsole();
  alertSpy = vi.fn();
  vi.stubGlobal("alert", alertSpy);
  vi.spyOn(Date, "now").mockReturnValue(NOW);
  invokeMock.mockReset();
  editPlayer = vi.fn(async (_record: Partial<Player>) => usePlayerStore.setState({ error: null }));
  usePlayerStore.setState({ editPlayer, error: null });
  useExperienceStore.getState().setExpSelected({ player });
  flags = [];
  cleared = 0;
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("uploadAvatarFromHeader", () => {
  it("saves the picture, writes the player and selects it again", async () => {
    invokeMock.mockResolvedValue("/x/images/player_123456789_1700000000000.PNG");
    await uploadAvatarFromHeader(png(), player, hooks());

    const fileName = `player_123456789_${NOW}.PNG`;
    expect(invokeMock).toHaveBeenCalledExactlyOnceWith("save_background_image", { fileName, imageData: "CQgH" });
    const updated = { ...player, data: { ...player.data, avatarImage: fileName } };
    expect(editPlayer).toHaveBeenCalledExactlyOnceWith(updated);
    expect(useExperienceStore.getState().experience.selected).toEqual({ player: updated });
    expect(out.log.mock.calls).toEqual([["Header: File saved successfully:", fileName], ["Header: Player updated successfully"]]);
    expect(flags).toEqual([true, false]);
    expect(cleared).toBe(1);
    expect(alertSpy).not.toHaveBeenCalled();
  });

  it("gives a player with no data an avatar, and one without a snowflake the owner unknown", async () => {
    invokeMock.mockResolvedValue("p");
    await uploadAvatarFromHeader(png(), { ...player, snowflake: "", data: null }, hooks());
    expect(editPlayer).toHaveBeenCalledWith({ ...player, snowflake: "", data: { avatarImage: `player_unknown_${NOW}.PNG` } });
  });

  it("a failed save alerts and leaves the player alone", async () => {
    invokeMock.mockRejectedValue("Failed to write image file: No space left on device (os error 28)");
    await uploadAvatarFromHeader(png(), player, hooks());
    expect(out.error.mock.calls).toEqual([["Header: Error uploading file:", "Failed to write image file: No space left on device (os error 28)"]]);
    expect(alertSpy).toHaveBeenCalledExactlyOnceWith("Error uploading image. Please try again.");
    expect(editPlayer).not.toHaveBeenCalled();
    expect(useExperienceStore.getState().experience.selected).toEqual({ player });
    expect(flags).toEqual([true, false]);
    expect(cleared).toBe(1);
  });

  it("a failed player write is reported, not taken for success", async () => {
    invokeMock.mockResolvedValue("p");
    editPlayer.mockImplementation(async () => usePlayerStore.setState({ error: "Failed to edit player: disk I/O error" }));
    await uploadAvatarFromHeader(png(), player, hooks());
    expect(out.log.mock.calls).toEqual([["Header: File saved successfully:", `player_123456789_${NOW}.PNG`]]);
    expect(out.error.mock.calls).toEqual([["Header: Error uploading file:", "Failed to edit player: disk I/O error"]]);
    expect(alertSpy).toHaveBeenCalledExactlyOnceWith("Error uploading image. Please try again.");
    expect(useExperienceStore.getState().experience.selected).toEqual({ player });
    expect(flags).toEqual([true, false]);
  });

  it("does nothing without a selected player", async () => {
    await uploadAvatarFromHeader(png(), undefined, hooks());
    expect(invokeMock).not.toHaveBeenCalled();
    expect(flags).toEqual([]);
    expect(cleared).toBe(0);
  });

  it("stops before the upload flag for no file or a file that is not an image", async () => {
    await uploadAvatarFromHeader(undefined, player, hooks());
    expect(out.warn.mock.calls).toEqual([["Header: No file selected"]]);
    await uploadAvatarFromHeader(new File(["hi"], "a.txt", { type: "text/plain" }), player, hooks());
    expect(out.error.mock.calls).toEqual([["Header: Invalid file type:", "text/plain"]]);
    expect(alertSpy).toHaveBeenCalledExactlyOnceWith("Please select an image file (PNG, JPG, GIF, etc.)");
    expect(invokeMock).not.toHaveBeenCalled();
    expect(flags).toEqual([]);
  });
});
