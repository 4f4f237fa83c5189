// The host's camera commands as the capture dialog calls them, and the photo's way into the
// selected player's avatar.
import { usePlayerStore, type Player } from "../../data";
import { cameraImageFileName } from "../../images/imageFiles";
import { invoke } from "../../shell/ipc";

/** Milliseconds between two frame requests of the live preview. */
export const CAMERA_FRAME_POLL_MS = 200;

export const camera = {
  initialize: () => invoke<null>("initialize_camera_system", {}),
  list: () => invoke<string[]>("get_available_cameras", {}),
  startPreview: (cameraId: string) => invoke<string>("start_camera_preview", { cameraId }),
  stopPreview: (streamId: string) => invoke<null>("stop_camera_preview", { streamId }),
  frame: (cameraId: string) => invoke<string>("get_camera_frame", { cameraId }),
  photo: (cameraId: string) => invoke<string>("capture_photo_from_camera", { cameraId }),
};

/**
 * Saves the photo (a JPEG data URL) as the player's new avatar file and writes the player with
 * it. Answers the updated player; throws when the file or the player could not be written
 * (the file, once written, stays).
 */
export async function savePhotoAsAvatar(photo: string, player: Player, now: number = Date.now()): Promise<Player> {
  const imageData = photo.slice(photo.indexOf(",") + 1);
  const fileName = cameraImageFileName(player, now);
  await invoke<string>("save_background_image", { fileName, imageData });
  const updated: Player = { ...player, data: { ...player.data, avatarImage: fileName } };
  await usePlayerStore.getState().editPlayer(updated);
  // The store keeps a failed write in its error instead of throwing: the avatar did not stick.
  const failure = usePlayerStore.getState().error;
  if (failure) throw failure;
  return updated;
}
