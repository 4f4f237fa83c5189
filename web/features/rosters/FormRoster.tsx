import { blankRoster, useRosterStore } from "../../data";
import { RecordForm, type KindSettings, type RecordFormProps } from "../../ui/RecordForm";
import { rosterEditSchema, rosterNewSchema, wordRosterCheck } from "./rosterSchemas";

const rosterKind: KindSettings = {
  list: "rosters",
  key: "roster",
  blank: blankRoster,
  useKindStore() {
    const loading = useRosterStore((s) => s.loading);
    const error = useRosterStore((s) => s.error);
    const createRoster = useRosterStore((s) => s.createRoster);
    const editRoster = useRosterStore((s) => s.editRoster);
    const deleteRoster = useRosterStore((s) => s.deleteRoster);
    const fetchRoster = useRosterStore((s) => s.fetchRoster);
    return {
      loading,
      error,
      create: (r) => createRoster(r),
      // editRoster passes its failure on; the form judges by the store's error either way.
      edit: (r) => editRoster(r).catch(() => undefined),
      remove: (r) => deleteRoster(r),
      fetchOne: fetchRoster,
    };
  },
  currentError: () => useRosterStore.getState().error,
  titles: { new: "Create Roster", edit: "Edit Roster", delete: "Delete Roster" },
  fields: [
    { label: "Roster Name", name: "name" },
    { label: "Description", name: "description" },
  ],
  hiddenFields: ["id", "snowflake", "allow", "deny", "opt_in", "opt_out"],
  deleteLabel: "Type the name of the roster to confirm deletion",
  schemaFor: (action) => (action === "edit" ? rosterEditSchema : rosterNewSchema),
  wordCheck: wordRosterCheck,
  view: "roster",
  listView: "rosters",
  createLog: "SET TO THIS ROSTER",
  fallbacks: {
    create: "Failed to create roster",
    edit: "Failed to edit roster",
    delete: "Failed to delete roster",
    other: "Failed to process roster",
  },
};

export function FormRoster(props: RecordFormProps) {
  return <RecordForm kind={rosterKind} {...props} />;
}
