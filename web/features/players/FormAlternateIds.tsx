import { Ban, Pencil, Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { blankPlayer, copyOf, useExperienceStore, usePlayerStore, type Player, type PlayerData } from "../../data";
import { FormFrame } from "../../ui/FormFrame";
import { FormInput } from "../../ui/FormInput";
import { QrCodeIcon, WedgeIcon } from "../../ui/icons";
import { MenuButton } from "../../ui/MenuButton";
import { useSelectedRecord } from "../../ui/useSelectedRecord";
import { useKeyboardWedge } from "../../ui/useKeyboardWedge";
import { addEntry, idsFromRows, isFilled, removeRow, renameRow, rowsFromIds, setRowValue, type IdRow } from "./alternateIds";

/** The armed field's name while the reader fills the new entry's value. */
export const NEW_VALUE_FIELD = "alternateId_value_new";

export interface FormAlternateIdsProps {
  onSuccess?: () => void;
}

// The stored rows and the new-entry row share their columns, so every Key and Value field lines up
// whatever buttons a row carries: the buttons sit right-aligned in a column as wide as the new
// row's two.
const rowGrid = "grid w-full items-end gap-2";
const rowColumns = { gridTemplateColumns: "minmax(0, 1fr) minmax(0, 1fr) calc(84px + 0.5rem)" };

const squareButton =
  "inline-flex h-[42px] min-w-[42px] shrink-0 items-center justify-center rounded-lg px-2 text-slate-100 transition " +
  "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-400 ";

export function FormAlternateIds({ onSuccess }: FormAlternateIdsProps) {
  const storeRecord = useSelectedRecord("players");
  const loading = usePlayerStore((s) => s.loading);
  const editPlayer = usePlayerStore((s) => s.editPlayer);
  const setExpModal = useExperienceStore((s) => s.setExpModal);
  const setExpSelected = useExperienceStore((s) => s.setExpSelected);

  // Taken once when the dialog opens.
  const [working] = useState<Player>(() => copyOf((storeRecord ?? blankPlayer) as Player));
  const [rows, setRows] = useState<IdRow[]>(() => rowsFromIds(working.data?.alternateIds));
  const [newKey, setNewKey] = useState("");
  const [newValue, setNewValue] = useState("");
  const [armedField, setArmedField] = useState("");
  const [error, setError] = useState<string | null>(null);
  const newValueBox = useRef<HTMLDivElement>(null);

  const code = useKeyboardWedge(armedField !== "");
  useEffect(() => {
    if (code !== "" && armedField !== "") {
      // eslint-disable-next-line react-hooks/set-state-in-effect -- the reader's code arrives as the hook's value
      setNewValue(code);
      setArmedField("");
    }
  }, [code, armedField]);

  const toggleArm = () => {
    const arming = armedField !== NEW_VALUE_FIELD;
    setArmedField(arming ? NEW_VALUE_FIELD : "");
    // The reader types into whatever has the focus; leaving it on this button would let the
    // reader's closing Enter press the button again.
    if (arming) newValueBox.current?.querySelector("input")?.focus();
  };

  const addNewOnBlur = () => {
    if (isFilled(newKey) && isFilled(newValue)) {
      setRows((current) => addEntry(current, newKey, newValue));
      setNewKey("");
      setNewValue("");
    }
  };

  const save = async () => {
    let finalRows = rows;
    if (isFilled(newKey) && isFilled(newValue)) finalRows = addEntry(rows, newKey, newValue);
    const alternateIds = idsFromRows(finalRows);
    if (!storeRecord) return;
    // Only the ids come from the dialog; everything else is as the store holds it now.
    const stored = copyOf(storeRecord);
    const data: PlayerData = { ...(stored.data ?? {}), alternateIds };
    const updated: Player = { ...stored, data };
    await editPlayer(updated);
    const failure = usePlayerStore.getState().error;
    if (failure !== null) {
      console.error("Failed adding alternate IDs:", failure);
      setError("Failed adding alternate IDs");
      return;
    }
    setExpSelected({ player: updated });
    setExpModal("none");
    onSuccess?.();
  };

  const armed = armedField === NEW_VALUE_FIELD;
  const keepFocus = (e: MouseEvent) => e.preventDefault();

  const content = (
    <div className="flex w-full flex-col gap-2" style={{ minWidth: "37.5rem" }}>
      <FormInput hidden name="id" value={working.id ?? -1} />
      {/* "BAD_ID" marks a missing snowflake, as in the record forms: a blank record's id, never a stored one. */}
      <FormInput hidden name="snowflake" value={working.snowflake ?? "BAD_ID"} />
      <FormInput hidden name="name" value={working.name ?? ""} />
      {rows.map((row) => (
        <div key={row.rowId} className={rowGrid} style={rowColumns} data-testid="alternate-id-row">
          <FormInput
            inline
            label="Key"
            name={`alternateId_key_${row.rowId}`}
            value={row.key}
            changeHandler={(e) => {
              const key = e.target.value;
              setRows((current) => renameRow(current, row.rowId, key));
            }}
          />
          <FormInput
            inline
            label="Value"
            name={`alternateId_value_${row.rowId}`}
            value={row.value}
            changeHandler={(e) => {
              const value = e.target.value;
              setRows((current) => setRowValue(current, row.rowId, value));
            }}
          />
          <div className="flex justify-end">
            <button
              type="button"
              aria-label="Remove"
              onClick={() => setRows((current) => removeRow(current, row.rowId))}
              className={squareButton + "bg-sky-700 hover:bg-sky-800"}
            >
              <Trash2 size={18} aria-hidden="true" />
            </button>
          </div>
        </div>
      ))}
      <div className={rowGrid} style={rowColumns} data-testid="alternate-id-new">
        <FormInput inline label="Key" name="alternateId_key_new" value={newKey} changeHandler={(e) => setNewKey(e.target.value)} blurHandler={addNewOnBlur} />
        <div ref={newValueBox} className="flex min-w-0">
          <FormInput
            inline
            label="Value"
            name={NEW_VALUE_FIELD}
            value={newValue}
            injectable={armed}
            changeHandler={(e) => setNewValue(e.target.value)}
            blurHandler={addNewOnBlur}
          />
        </div>
        <div className="flex justify-end gap-2">
          <button
            type="button"
            aria-label={armed ? "Disarm reader" : "Arm reader"}
            aria-pressed={armed}
            // As for the save button: a blur that adds a row would move this button mid-click.
            onMouseDown={keepFocus}
            onClick={toggleArm}
            className={squareButton + "bg-slate-900 ring-1 ring-slate-600 hover:bg-slate-700"}
          >
            {armed ? <Ban size={20} aria-hidden="true" /> : <WedgeIcon />}
          </button>
          <button type="button" aria-label="QR code" className={squareButton + "bg-slate-900 ring-1 ring-slate-600 hover:bg-slate-700"}>
            <QrCodeIcon />
          </button>
        </div>
      </div>
    </div>
  );

  let buttons: ReactNode;
  if (loading) buttons = <p className="text-slate-200">Loading...</p>;
  else if (error !== null) buttons = <p className="text-red-400">Error: {error}</p>;
  else
    buttons = (
      // Pressing the button must not take the focus first: the new field's blur would add its
      // entry, the added row would push the button down before the mouse is released, and the
      // click would land beside it. The save adds a filled new entry itself.
      // eslint-disable-next-line jsx-a11y/no-static-element-interactions -- only keeps the focus where it is
      <div onMouseDown={keepFocus}>
        <MenuButton icon={<Pencil size={18} aria-hidden="true" />} onClick={() => void save()}>
          Edit
        </MenuButton>
      </div>
    );

  return (
    <FormFrame title="Configure Alternate Ids" content={content}>
      {buttons}
    </FormFrame>
  );
}
