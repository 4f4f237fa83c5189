import { useEffect } from "react";
import { blankGame, useGameStore, useRosterStore } from "../../data";
import { FormSelect, type Selection } from "../../ui/FormSelect";
import { RecordForm, type KindSettings, type RecordFormProps, type WorkingCopy } from "../../ui/RecordForm";
import { wordGameCheck } from "./gameChecks";
import { gameSchema } from "./gameSchema";

/** The roster choice's value for "no roster": every player may take part. */
export const EVERYONE = "everyone";

/** The choice shown for a stored roster value. */
export function rosterChoiceOf(roster: unknown): string {
  return typeof roster === "string" ? roster : EVERYONE;
}

/** The roster value stored for a choice. */
export function rosterValueOf(choice: string): string | null {
  return choice === EVERYONE ? null : choice;
}

function RosterChoice({ working, setWorking }: { working: WorkingCopy; setWorking: (update: (w: WorkingCopy) => WorkingCopy) => void }) {
  const rosters = useRosterStore((s) => s.rosters);
  const selections: Selection[] = [
    { label: "All Players", value: EVERYONE, data: { snowflake: EVERYONE } },
    ...rosters.map((r) => ({ label: r.name, value: r.snowflake, data: { snowflake: r.snowflake } })),
  ];
  return (
    <div className="my-2 flex w-full flex-col">
      <span className="mb-1 text-sm font-bold tracking-wide text-slate-200">Roster</span>
      <FormSelect
        selections={selections}
        defaultValue={rosterChoiceOf(working.roster)}
        selectPlaceholder="Select a roster"
        selectPrefix="roster"
        handleSelect={(choice) => setWorking((w) => ({ ...w, roster: rosterValueOf(choice) }))}
      />
    </div>
  );
}

function useFetchRostersOnce() {
  const fetchRosters = useRosterStore((s) => s.fetchRosters);
  useEffect(() => {
    void fetchRosters();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}

const gameKind: KindSettings = {
  list: "games",
  key: "game",
  blank: blankGame,
  useKindStore() {
    const loading = useGameStore((s) => s.loading);
    const error = useGameStore((s) => s.error);
    const createGame = useGameStore((s) => s.createGame);
    const editGame = useGameStore((s) => s.editGame);
    const deleteGame = useGameStore((s) => s.deleteGame);
    const fetchGame = useGameStore((s) => s.fetchGame);
    return {
      loading,
      error,
      create: (r) => createGame(r),
      edit: (r) => editGame(r),
      remove: (r) => deleteGame(r),
      fetchOne: fetchGame,
    };
  },
  currentError: () => useGameStore.getState().error,
  titles: { new: "Create Game", edit: "Edit Game", delete: "Delete Game" },
  fields: [
    { label: "Game Name", name: "name" },
    { label: "Description", name: "description" },
  ],
  hiddenFields: ["id", "snowflake"],
  deleteLabel: "Type the name of the game to confirm deletion",
  schemaFor: () => gameSchema,
  wordCheck: wordGameCheck,
  view: "game",
  listView: "home",
  createLog: "SET TO THIS GAME",
  fallbacks: {
    create: "Failed to create game",
    edit: "Failed to edit game",
    delete: "Failed to delete game",
    other: "Failed to process game",
  },
  Extra: RosterChoice,
  useOnShow: useFetchRostersOnce,
};

export function FormGame(props: RecordFormProps) {
  return <RecordForm kind={gameKind} {...props} />;
}
