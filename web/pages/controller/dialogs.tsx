import type { ReactNode } from "react";
import { FormAlternateIds } from "../../features/players/FormAlternateIds";
import { FormGame } from "../../features/games/FormGame";
import { FormPlayer } from "../../features/players/FormPlayer";
import { FormRoster } from "../../features/rosters/FormRoster";

export interface ModalContentProps {
  modal: string;
  onSuccess: () => void | Promise<void>;
}

/** What each dialog id shows; an id without content here opens an empty dialog. */
export function ModalContent({ modal, onSuccess }: ModalContentProps): ReactNode {
  const reload = () => void onSuccess();
  switch (modal) {
    // A new game lands on its own view; nothing needs reloading.
    case "newGame":
      return <FormGame action="new" />;
    case "editGame":
      return <FormGame action="edit" onSuccess={reload} />;
    case "deleteGame":
      return <FormGame action="delete" onSuccess={reload} />;
    case "newPlayer":
      return <FormPlayer action="new" onSuccess={reload} />;
    case "editPlayer":
      return <FormPlayer action="edit" onSuccess={reload} />;
    case "deletePlayer":
      return <FormPlayer action="delete" onSuccess={reload} />;
    case "newRoster":
      return <FormRoster action="new" onSuccess={reload} />;
    case "editRoster":
      return <FormRoster action="edit" onSuccess={reload} />;
    case "deleteRoster":
      return <FormRoster action="delete" onSuccess={reload} />;
    case "manageAlternateIds":
      return <FormAlternateIds onSuccess={reload} />;
    default:
      return null;
  }
}
