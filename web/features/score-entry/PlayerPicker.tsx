import { memo, useRef, type ReactNode, type UIEvent } from "react";
import type { Player } from "../../data";
import { CutText } from "../../ui/CutText";
import { FormInput } from "../../ui/FormInput";
import { QrCodeIcon, WedgeIcon } from "../../ui/icons";

/** The field the reader fills while armed. */
export const SEARCH_FIELD = "playerSearch";

/** Rows drawn at first, and added each time the list is scrolled near its end. */
export const LIST_STEP = 50;

export interface PlayerPickerProps {
  /** The selected player, or undefined for none. */
  selected: Player | undefined;
  /** The candidates that pass the search. */
  listed: readonly Player[];
  /** How many of them are drawn; the rest come as the list is scrolled. */
  shown: number;
  onShowMore: () => void;
  search: string;
  armed: boolean;
  avatarOf: (player: Pick<Player, "snowflake">) => string;
  onSearch: (text: string) => void;
  onToggleArm: () => void;
  onPick: (player: Player) => void;
  onClear: () => void;
}

const rowButton =
  "flex w-full min-w-0 items-center gap-3 rounded-lg px-3 py-2 text-left transition focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-400 ";

function PlayerLine({ player, avatar }: { player: Player; avatar: string }) {
  return (
    <>
      <img src={avatar} alt="" width={40} height={40} className="h-10 w-10 shrink-0 rounded-lg bg-slate-900 object-cover" />
      <span className="flex min-w-0 flex-col">
        <CutText text={player.name} className="font-semibold text-slate-50" />
        {player.snowflake ? <CutText text={`#${player.snowflake}`} className="text-xs text-slate-400" /> : null}
      </span>
    </>
  );
}

const PlayerRow = memo(function PlayerRow({ player, avatar, onPick }: { player: Player; avatar: string; onPick: (player: Player) => void }) {
  return (
    <button type="button" data-player={player.snowflake} onClick={() => onPick(player)} className={rowButton + "hover:bg-slate-700"}>
      <PlayerLine player={player} avatar={avatar} />
    </button>
  );
});

function ArmButton({ label, armed, onPress, children }: { label: string; armed: boolean; onPress: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      aria-pressed={armed}
      onClick={onPress}
      className={
        "inline-flex h-[42px] w-[42px] shrink-0 items-center justify-center rounded-lg text-white transition " +
        "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-400 " +
        (armed ? "bg-green-700 ring-2 ring-green-300" : "bg-sky-700 hover:bg-sky-800")
      }
    >
      {children}
    </button>
  );
}

/** The player picker of score entry: the selected player, or a search with the reader and a list. */
export function PlayerPicker({ selected, listed, shown, onShowMore, search, armed, avatarOf, onSearch, onToggleArm, onPick, onClear }: PlayerPickerProps) {
  const searchBox = useRef<HTMLDivElement>(null);

  const nearEnd = (e: UIEvent<HTMLDivElement>) => {
    const box = e.currentTarget;
    if (shown < listed.length && box.scrollTop + box.clientHeight >= box.scrollHeight - 120) onShowMore();
  };

  const selectedButton = selected && (
    <button
      type="button"
      data-selected-player={selected.snowflake}
      title="Choose another player"
      onClick={onClear}
      className={rowButton + "bg-sky-900/60 ring-1 ring-sky-500 hover:bg-sky-800/70"}
    >
      <PlayerLine player={selected} avatar={avatarOf(selected)} />
    </button>
  );

  const toggle = () => {
    // The reader types into the focused element: on the arm button its closing Enter would press
    // the button again and disarm at once.
    if (!armed) searchBox.current?.querySelector("input")?.focus();
    onToggleArm();
  };

  return (
    <>
      {selectedButton}
      {/* Kept drawn while a player is picked, so that a long list is not built again after each score. */}
      <div className={selected ? "hidden" : "flex min-w-0 flex-col gap-2"}>
        <div ref={searchBox} className="flex items-end gap-2">
          <FormInput
            inline
            name={SEARCH_FIELD}
            placeholder="Search players..."
            value={search}
            injectable={armed}
            changeHandler={(e) => onSearch(e.target.value)}
          />
          <ArmButton label="Arm reader" armed={armed} onPress={toggle}>
            <WedgeIcon />
          </ArmButton>
          <ArmButton label="Arm QR reader" armed={armed} onPress={toggle}>
            <QrCodeIcon />
          </ArmButton>
        </div>
        {/* The panel rounds its corners; the list inside scrolls in a square box. A rounded clip
            around a scroller makes every frame of the page (each blink of the search's caret
            included) cost a software renderer several times more. */}
        <div className="rounded-lg bg-slate-900/50 ring-1 ring-slate-700">
          <div data-player-list="true" onScroll={nearEnd} className="plx-scroll flex max-h-48 flex-col gap-1 overflow-y-auto p-1">
            {listed.length === 0 ? (
              <p className="px-3 py-3 text-center text-sm text-slate-400">No players found</p>
            ) : (
              listed
                .slice(0, shown)
                .map((player) => <PlayerRow key={player.snowflake || `row-${player.id}`} player={player} avatar={avatarOf(player)} onPick={onPick} />)
            )}
          </div>
        </div>
      </div>
    </>
  );
}
