import { CirclePlus, Pencil, Trash2 } from "lucide-react";
import { useEffect, useState, type ChangeEvent, type KeyboardEvent, type ReactNode } from "react";
import type { ZodIssue, ZodTypeAny } from "zod";
import { copyOf, useExperienceStore, type ExpView, type SelectedRecord } from "../data";
import { errorText } from "../lib/errorText";
import { FormFrame } from "./FormFrame";
import { FormInput } from "./FormInput";
import { MenuButton } from "./MenuButton";
import { useSelectedRecord } from "./useSelectedRecord";
import { deleteSchema, errorMapFromFailure, errorMapFromIssues, plainCheckText, type ErrorMap } from "./formChecks";

export type FormAction = "new" | "edit" | "delete";

export interface RecordFormProps {
  /** A `FormAction`; any other text opens the form for a new record. */
  action?: string;
  onSuccess?: () => void;
}

export type WorkingCopy = Record<string, unknown>;

/** What one kind of record needs from its store. */
export interface KindStore {
  loading: boolean;
  error: string | null;
  create(record: WorkingCopy): Promise<unknown>;
  edit(record: WorkingCopy): Promise<unknown>;
  remove(record: WorkingCopy): Promise<unknown>;
  fetchOne(id: number): Promise<unknown>;
}

export interface KindSettings {
  list: "games" | "rosters" | "players";
  key: "game" | "roster" | "player";
  blank: object;
  /** Subscribes the form to its store's loading and error and hands over its actions. */
  useKindStore(): KindStore;
  /** The store's error as it stands now, read after an action has been awaited. */
  currentError(): string | null;
  titles: { new: string; edit: string; delete: string };
  fields: readonly { label: string; name: string }[];
  hiddenFields: readonly string[];
  deleteLabel: string;
  schemaFor(action: "new" | "edit"): ZodTypeAny;
  view: ExpView;
  listView: ExpView;
  createLog: string;
  fallbacks: { create: string; edit: string; delete: string; other: string };
  /** The player form also refuses a create that answered no record. */
  requireCreated?: boolean;
  /** Words a failed check of a field the form does not show; the plain wording when not given. */
  wordCheck?: (issue: ZodIssue, working: WorkingCopy) => string;
  /** Logged with every failed attempt, when set. */
  failureLog?: string;
  /** Extra content after the fields (the game's roster choice). */
  Extra?: (props: { working: WorkingCopy; setWorking: (update: (w: WorkingCopy) => WorkingCopy) => void }) => ReactNode;
  /** Runs once when the form is shown. */
  useOnShow?: () => void;
}

function normalAction(action: string | undefined): FormAction {
  return action === "edit" || action === "delete" ? action : "new";
}

// A record not saved yet carries id -1 and snowflake "BAD_ID" (the blank records too): the data
// layer and the design tabs recognise an unsaved record by these exact values.
function hiddenValue(value: unknown, fallback: string | number): string | number {
  if (value === undefined || value === null) return fallback;
  return typeof value === "string" || typeof value === "number" ? value : JSON.stringify(value);
}

/** Thrown inside a submit so that every way of failing ends in one place. */
class AttemptFailure extends Error {}

/** The create, edit and delete dialog of one kind of record. */
export function RecordForm({ kind, action, onSuccess }: { kind: KindSettings } & RecordFormProps) {
  const mode = normalAction(action);
  // A change of action starts over: a fresh working copy, errors and fetch.
  return <RecordFormBody key={mode} kind={kind} mode={mode} onSuccess={onSuccess} />;
}

function RecordFormBody({ kind, mode, onSuccess }: { kind: KindSettings; mode: FormAction; onSuccess?: () => void }) {
  const storeRecord = useSelectedRecord(kind.list) as WorkingCopy | undefined;
  const store = kind.useKindStore();
  const setExpView = useExperienceStore((s) => s.setExpView);
  const setExpModal = useExperienceStore((s) => s.setExpModal);
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);

  // Always the form's own deep copy: the blank records are shared and frozen, and the
  // store's objects belong to the store.
  const [working, setWorking] = useState<WorkingCopy>(() => (mode === "delete" ? { name: "" } : copyOf((storeRecord ?? kind.blank) as WorkingCopy)));
  const [errors, setErrors] = useState<ErrorMap>({});

  kind.useOnShow?.();
  const recordId = storeRecord?.id;
  useEffect(() => {
    if (recordId !== undefined && recordId !== null) void store.fetchOne(recordId as number);
    // Once per showing; the list the fetch replaces must not start it again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const update = (change: (w: WorkingCopy) => WorkingCopy) => setWorking((w) => change(copyOf(w)));
  const onChange = (e: ChangeEvent<HTMLInputElement>) => {
    const { name, value } = e.target;
    update((w) => ({ ...w, [name]: value }));
  };

  const land = (view: ExpView, selected: SelectedRecord) => {
    setExpView(view);
    setExpModal("none");
    setExpSelected(selected);
    onSuccess?.();
  };

  const fail = (failure: unknown, other: string) => {
    if (kind.failureLog && mode !== "delete") console.error(kind.failureLog, failure);
    const issues = (failure as { issues?: unknown })?.issues;
    if (Array.isArray(issues)) {
      const shown = mode === "delete" ? ["name"] : kind.fields.map((f) => f.name);
      const wording = (issue: ZodIssue) => (kind.wordCheck ? kind.wordCheck(issue, working) : plainCheckText(issue));
      setErrors(errorMapFromIssues(issues as ZodIssue[], shown, wording));
    } else {
      setErrors(errorMapFromFailure(failure, other));
    }
  };

  const submitSave = async () => {
    const checked = kind.schemaFor(mode === "edit" ? "edit" : "new").safeParse(working);
    if (!checked.success) return fail(checked.error, kind.fallbacks.other);
    try {
      if (mode === "edit") {
        if (!storeRecord) return;
        // The working copy itself goes to the store, keys the checks do not name included.
        await store.edit(working);
        const error = kind.currentError();
        if (error !== null) throw new AttemptFailure(error || kind.fallbacks.edit);
        land(kind.view, { [kind.key]: working } as SelectedRecord);
        return;
      }
      let created: unknown;
      try {
        created = await store.create(working);
      } catch (failure) {
        throw new AttemptFailure(errorText(failure, kind.currentError() || kind.fallbacks.create));
      }
      const error = kind.currentError();
      if (error !== null) throw new AttemptFailure(error || kind.fallbacks.create);
      if (kind.requireCreated && !created) throw new AttemptFailure(kind.fallbacks.create);
      console.log(kind.createLog, created);
      land(kind.view, { [kind.key]: created } as SelectedRecord);
    } catch (failure) {
      fail(failure, kind.fallbacks.other);
    }
  };

  const submitDelete = async () => {
    const checked = deleteSchema(storeRecord ? (storeRecord.name as string) : undefined).safeParse(working);
    if (!checked.success) return fail(checked.error, kind.fallbacks.delete);
    if (!storeRecord) return;
    try {
      await store.remove(storeRecord);
      const error = kind.currentError();
      if (error !== null) throw new AttemptFailure(error || kind.fallbacks.delete);
      land(kind.listView, {});
    } catch (failure) {
      fail(failure, kind.fallbacks.delete);
    }
  };

  const content =
    mode === "delete" ? (
      <>
        <FormInput hidden name="id" value={hiddenValue(working.id, -1)} />
        <FormInput hidden name="snowflake" value={hiddenValue(working.snowflake, "BAD_ID")} />
        <FormInput label={kind.deleteLabel} name="name" value={(working.name as string) ?? ""} errMsg={errors.name} changeHandler={onChange} />
      </>
    ) : (
      <>
        {kind.hiddenFields.map((field) => (
          <FormInput key={field} hidden name={field} value={hiddenValue(working[field], field === "id" ? -1 : field === "snowflake" ? "BAD_ID" : "")} />
        ))}
        {kind.fields.map((field) => (
          <FormInput
            key={field.name}
            label={field.label}
            name={field.name}
            value={(working[field.name] as string | null | undefined) ?? ""}
            errMsg={errors[field.name]}
            changeHandler={onChange}
          />
        ))}
        {kind.Extra ? <kind.Extra working={working} setWorking={update} /> : null}
      </>
    );

  // Enter in the last field sends the form, as its button would; not while the button is
  // replaced by "Loading..." or the store's error.
  const lastField = mode === "delete" ? "name" : kind.fields[kind.fields.length - 1]?.name;
  const ready = !store.loading && (store.error === null || store.error === undefined);
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== "Enter" || e.nativeEvent.isComposing || !ready) return;
    if (!(e.target instanceof HTMLInputElement) || e.target.name !== lastField) return;
    e.preventDefault();
    void (mode === "delete" ? submitDelete() : submitSave());
  };

  let buttons: ReactNode;
  if (store.loading) buttons = <p className="text-slate-200">Loading...</p>;
  else if (store.error !== null && store.error !== undefined) buttons = <p className="text-red-400">Error: {store.error}</p>;
  else if (mode === "delete")
    buttons = (
      <MenuButton icon={<Trash2 size={18} aria-hidden="true" />} onClick={() => void submitDelete()}>
        Confirm
      </MenuButton>
    );
  else if (mode === "edit")
    buttons = (
      <MenuButton icon={<Pencil size={18} aria-hidden="true" />} onClick={() => void submitSave()}>
        Edit
      </MenuButton>
    );
  else
    buttons = (
      <MenuButton icon={<CirclePlus size={18} aria-hidden="true" />} onClick={() => void submitSave()}>
        {/* "Lets'", apostrophe included, is the label operators know the button by: not a typo. */}
        Lets' Go!
      </MenuButton>
    );

  return (
    <FormFrame
      title={kind.titles[mode]}
      content={
        // eslint-disable-next-line jsx-a11y/no-static-element-interactions -- hears the keys of the fields inside
        <div className="contents" onKeyDown={onKeyDown}>
          {content}
        </div>
      }
    >
      {buttons}
    </FormFrame>
  );
}
