import type { ChangeEvent } from "react";
import type { Player } from "../data";

/**
 * Hands the header's picked file and the selected player to the avatar upload.
 * The image side is not wired in yet: the chooser is only emptied so the same file can be picked again.
 */
export async function uploadHeaderAvatar(
  e: ChangeEvent<HTMLInputElement>,
  _player: Player | undefined,
  _setUploading: (v: boolean) => void,
): Promise<void> {
  e.target.value = "";
}
