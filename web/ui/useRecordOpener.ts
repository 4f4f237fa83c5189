import { useCallback } from "react";
import { useExperienceStore, type Game, type Player, type Roster, type SelectedRecord } from "../data";

type Kinds = { game: Game; player: Player; roster: Roster };

/**
 * What a list card's press does: find the record by row id among the records the list shows
 * (the store's own objects, not the list's decorated copies), select it and show its view.
 */
export function useRecordOpener<K extends keyof Kinds>(kind: K, records: Kinds[K][]) {
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);
  const setExpView = useExperienceStore((s) => s.setExpView);
  return useCallback(
    (id?: number) => {
      const record = records.find((r) => r.id === id);
      if (!record) return;
      setExpSelected({ [kind]: record } as SelectedRecord);
      setExpView(kind);
    },
    [kind, records, setExpSelected, setExpView],
  );
}
