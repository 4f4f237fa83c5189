import type { ChangeEvent } from "react";
import { uploadAvatarFromHeader } from "../../images";
import type { Player } from "../../data";

/** Hands the header's picked file and the selected player to the avatar upload. */
export async function uploadHeaderAvatar(
  e: ChangeEvent<HTMLInputElement>,
  player: Player | undefined,
  setUploading: (v: boolean) => void,
): Promise<void> {
  const chooser = e.currentTarget ?? e.target;
  await uploadAvatarFromHeader(chooser.files?.[0], player, {
    setUploading,
    clearChooser: () => {
      chooser.value = "";
    },
  });
}
