import type { Draft } from "immer";
import { useCallback, useState } from "react";
import { useExperienceStore, useGameStore, type Game } from "../../data";
import { useSelectedRecord } from "../../ui/useSelectedRecord";
import { editGameData, type DesignErrors, type DesignSave } from "./saveFlow";
import { setByPath } from "./setByPath";
import { makeWorkingCopy, workingCopies, type WorkingGame } from "./workingCopy";

/** The game store's copy of the selected game now. */
export function currentStoredGame(): Game | undefined {
  const id = (useExperienceStore.getState().experience.selected as { game?: { id?: number } }).game?.id;
  return id === undefined ? undefined : useGameStore.getState().games.find((g) => g.id === id);
}

export interface DesignForm {
  /** The store's copy of the selected game, as of this redraw (headings read it). */
  stored: Game | undefined;
  working: WorkingGame;
  /** What the tab changed in the stored design when it opened, to be told to the operator. */
  notes: readonly string[];
  errors: DesignErrors;
  /** Writes one value by its dotted path. */
  write(path: string, value: unknown): void;
  /** Changes the working copy in place of a draft. */
  update(recipe: (draft: Draft<WorkingGame>) => void): void;
  /** Runs the tab's save; answers whether it saved. */
  save<C>(spec: DesignSave<C>, shownFields: ReadonlySet<string>): Promise<boolean>;
}

/**
 * A design tab's state: its working copy (built once, when the tab opens) and its messages.
 * Every write makes a new copy: the one handed out is never changed, so neither the store's
 * record nor anything that shares a part of the copy sees an unsaved edit. `prepare` makes the
 * tab's part of the fresh copy (as a draft) sound before the tab first draws it, and answers
 * what it changed.
 */
export function useDesignForm(overBlank: boolean, onSuccess?: () => void, prepare?: (draft: Draft<WorkingGame>) => readonly string[] | void): DesignForm {
  const stored = useSelectedRecord("games");
  const [opened] = useState(() => {
    const fresh = makeWorkingCopy(stored, overBlank);
    let notes: readonly string[] = [];
    const copy = prepare
      ? workingCopies.produce(fresh, (draft) => {
          notes = prepare(draft) ?? [];
        })
      : fresh;
    return { copy, notes };
  });
  const [working, setWorking] = useState<WorkingGame>(opened.copy);
  const [errors, setErrors] = useState<DesignErrors>({});

  const update = useCallback((recipe: (draft: Draft<WorkingGame>) => void) => {
    setWorking((w) => workingCopies.produce(w, recipe));
  }, []);
  const write = useCallback((path: string, value: unknown) => update((draft) => void setByPath(draft, path, value)), [update]);
  const save = async <C>(spec: DesignSave<C>, shownFields: ReadonlySet<string>) => {
    const result = await editGameData(working, spec, shownFields, currentStoredGame, onSuccess);
    setErrors(result.errors);
    return result.saved;
  };
  return { stored, working, notes: opened.notes, errors, write, update, save };
}
