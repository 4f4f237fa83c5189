// The header menu's "Upload Image": the picked file becomes the selected player's avatar.
//
//   uploadAvatarFromHeader(file, selectedPlayer, { setUploading, clearChooser })
//
// file: the first file of the header's chooser (undefined when none was picked).
// selectedPlayer: the selected record when it is a player, else undefined.
// setUploading: raised while the upload runs (the menu shows "Uploading..."), lowered after.
// clearChooser: empties the chooser once the upload has run, so the same file can be picked again.
//
// The avatar is saved at once: the player is written through the player store and selected again.
import { useExperienceStore, usePlayerStore, type Player } from "../data";
import { acceptPickedImage, AVATAR_UPLOAD_ALERT, saveImageFile } from "./imageFiles";

export interface HeaderUploadHooks {
  setUploading(uploading: boolean): void;
  clearChooser?(): void;
}

export async function uploadAvatarFromHeader(
  file: File | null | undefined,
  selectedPlayer: Player | null | undefined,
  { setUploading, clearChooser }: HeaderUploadHooks,
): Promise<void> {
  if (!acceptPickedImage(file, "header")) return;
  if (!selectedPlayer) return;
  setUploading(true);
  try {
    const fileName = await saveImageFile(file, "player_", selectedPlayer.snowflake);
    const updated: Player = { ...selectedPlayer, data: { ...selectedPlayer.data, avatarImage: fileName } };
    console.log("Header: File saved successfully:", fileName);
    await usePlayerStore.getState().editPlayer(updated);
    // The store keeps a failed write in its error instead of throwing: the avatar did not stick.
    const failure = usePlayerStore.getState().error;
    if (failure) throw failure;
    console.log("Header: Player updated successfully");
    useExperienceStore.getState().setExpSelected({ player: updated });
  } catch (failure) {
    console.error("Header: Error uploading file:", failure);
    alert(AVATAR_UPLOAD_ALERT);
  } finally {
    setUploading(false);
    clearChooser?.();
  }
}
