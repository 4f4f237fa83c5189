import type { DialogContents } from "../../features/navigation/ModalHost";
import { CapturePhotoDialog } from "../../features/camera/CapturePhotoDialog";
import { FormGame } from "../../features/games/FormGame";
import { FormAlternateIds } from "../../features/players/FormAlternateIds";
import { FormPlayer } from "../../features/players/FormPlayer";
import { FormRoster } from "../../features/rosters/FormRoster";
import { DisplayDialog } from "../../features/scoreboard/DisplayDialog";

/** What each dialog of the controller shows; `reload` is the host's reload of the three lists. */
export const controllerDialogs: DialogContents = {
  // A new game lands on its own view; nothing needs reloading.
  newGame: () => <FormGame action="new" />,
  editGame: (reload) => <FormGame action="edit" onSuccess={reload} />,
  deleteGame: (reload) => <FormGame action="delete" onSuccess={reload} />,
  newPlayer: (reload) => <FormPlayer action="new" onSuccess={reload} />,
  editPlayer: (reload) => <FormPlayer action="edit" onSuccess={reload} />,
  deletePlayer: (reload) => <FormPlayer action="delete" onSuccess={reload} />,
  newRoster: (reload) => <FormRoster action="new" onSuccess={reload} />,
  editRoster: (reload) => <FormRoster action="edit" onSuccess={reload} />,
  deleteRoster: (reload) => <FormRoster action="delete" onSuccess={reload} />,
  manageAlternateIds: (reload) => <FormAlternateIds onSuccess={reload} />,
  capturePhoto: (reload) => <CapturePhotoDialog onSuccess={reload} />,
  displayTable: () => <DisplayDialog />,
};
