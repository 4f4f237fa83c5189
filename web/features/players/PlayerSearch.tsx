import { Ban } from "lucide-react";
import { useState, type ChangeEvent, type FocusEvent } from "react";
import { FormInput } from "../../ui/FormInput";
import { QrCodeIcon, WedgeIcon } from "../../ui/icons";

export interface PlayerSearchProps {
  searchValue?: string;
  updateSearchValue: (value: string) => void;
}

const armButton =
  "inline-flex h-[42px] min-w-[42px] items-center justify-center rounded-lg bg-sky-700 px-2 text-white shadow transition hover:bg-sky-800 " +
  "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-300";

export function PlayerSearch({ searchValue = "", updateSearchValue }: PlayerSearchProps) {
  const [armed, setArmed] = useState("");
  const isArmed = armed === "searchValue_new";
  const pass = (e: ChangeEvent<HTMLInputElement> | FocusEvent<HTMLInputElement>) => updateSearchValue(e.target.value);

  return (
    <div className="flex w-96 items-center gap-2">
      <FormInput name="searchValue" placeholder="Player Name or ID" inline value={searchValue} changeHandler={pass} blurHandler={pass} injectable={isArmed} />
      <button
        type="button"
        aria-label={isArmed ? "Disarm reader" : "Arm reader"}
        aria-pressed={isArmed}
        className={armButton}
        onClick={() => setArmed(isArmed ? "" : "searchValue_new")}
      >
        {isArmed ? <Ban size={20} /> : <WedgeIcon />}
      </button>
      <button type="button" aria-label="QR code" className={armButton}>
        <QrCodeIcon />
      </button>
    </div>
  );
}
