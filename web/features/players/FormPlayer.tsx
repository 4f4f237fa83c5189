import { blankPlayer, usePlayerStore } from "../../data";
import { RecordForm, type KindSettings, type RecordFormProps } from "../../ui/RecordForm";
import { playerSchema } from "./playerSchema";

const playerKind: KindSettings = {
  list: "players",
  key: "player",
  blank: blankPlayer,
  useKindStore() {
    const loading = usePlayerStore((s) => s.loading);
    const error = usePlayerStore((s) => s.error);
    const createPlayer = usePlayerStore((s) => s.createPlayer);
    const editPlayer = usePlayerStore((s) => s.editPlayer);
    const deletePlayer = usePlayerStore((s) => s.deletePlayer);
    const fetchPlayer = usePlayerStore((s) => s.fetchPlayer);
    return {
      loading,
      error,
      create: (r) => createPlayer(r),
      edit: (r) => editPlayer(r),
      remove: (r) => deletePlayer(r),
      fetchOne: fetchPlayer,
    };
  },
  currentError: () => usePlayerStore.getState().error,
  titles: { new: "Create Player", edit: "Edit Player", delete: "Delete Player" },
  fields: [{ label: "Player Name", name: "name" }],
  hiddenFields: ["id", "snowflake"],
  deleteLabel: "Type the name of the player to confirm deletion",
  schemaFor: () => playerSchema,
  view: "player",
  listView: "players",
  createLog: "SET TO THIS PLAYER",
  fallbacks: {
    create: "Failed to create player",
    edit: "Failed to edit player",
    delete: "Failed to delete player",
    other: "Failed to process player",
  },
  requireCreated: true,
  // Log readers match this console text as it stands, though it names no function of ours.
  failureLog: "Error in createNewPlayer:",
};

export function FormPlayer(props: RecordFormProps) {
  return <RecordForm kind={playerKind} {...props} />;
}
