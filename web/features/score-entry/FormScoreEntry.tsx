import { Plus } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { usePlayerStore, useRosterStore, useScoreStore, type Game, type GameUnit, type Player } from "../../data";
import { FormInput } from "../../ui/FormInput";
import { matchesPlayerSearch } from "../../ui/playerSearch";
import { findBySnowflake, toTitleCase } from "../../ui/records";
import { useKeyboardWedge } from "../../ui/useKeyboardWedge";
import { useStepwise } from "../../ui/useStepwise";
import { scoreCandidates } from "./candidates";
import { createNewScore } from "./createNewScore";
import { LIST_STEP, PlayerPicker, SEARCH_FIELD } from "./PlayerPicker";
import { savedNotice } from "./savedNotice";
import { unitValue, withUnitValue, type UnitValues } from "./scoreValues";
import { useAvatarCache } from "./useAvatarCache";
import { useScanGuard } from "./useScanGuard";

export interface FormScoreEntryProps {
  /** The selected game as the navigation store holds it. */
  gameData: Game | undefined;
}

const NO_UNITS: readonly GameUnit[] = [];
const UNIT_STEP = 20;

function UnitInput({ unit, value, onValue, onFocus }: { unit: GameUnit; value: string; onValue: (text: string) => void; onFocus: () => void }) {
  const name = `unit_${unit.id}`;
  const label = toTitleCase(unit.name);
  if (unit.type === "flag") {
    return (
      <div className="my-2 flex items-center gap-3">
        <input
          id={name}
          name={name}
          type="checkbox"
          checked={value === "1"}
          onChange={(e) => onValue(e.target.checked ? "1" : "0")}
          className="h-6 w-6 shrink-0 cursor-pointer accent-sky-500"
        />
        <label htmlFor={name} className="cursor-pointer text-sm font-bold tracking-wide text-slate-200">
          {label}
        </label>
      </div>
    );
  }
  return (
    <FormInput
      name={name}
      label={label}
      align="right"
      placeholder={unit.type === "time" ? "00:00:00" : "0"}
      value={value}
      changeHandler={(e) => onValue(e.target.value)}
      focusHandler={onFocus}
    />
  );
}

/** Score entry of the Launch tab: a player, a value per unit, "Add Score". */
export function FormScoreEntry({ gameData }: FormScoreEntryProps) {
  const players = usePlayerStore((s) => s.players);
  const rosters = useRosterStore((s) => s.rosters);
  const createScore = useScoreStore((s) => s.createScore);

  const [selected, setSelected] = useState("");
  // The game as it was when the form opened.
  const [game] = useState(() => gameData?.snowflake ?? "");
  const [values, setValues] = useState<UnitValues>([]);
  const [search, setSearch] = useState("");
  const [armedField, setArmedField] = useState("");
  const [error, setError] = useState("");
  const [saving, setSaving] = useState(false);
  const [notice, setNotice] = useState("");
  const root = useRef<HTMLDivElement>(null);
  // Where the focus goes once the form has drawn what changed: the player search, or the first value.
  const focusNext = useRef<"search" | "value" | null>(null);
  // Set while the form itself moves the focus into a value field, which then keeps its text.
  const movingFocus = useRef(false);
  // Whether the reader found this score's player: the next score is read the same way.
  const readerUsed = useRef(false);
  const endsScan = useScanGuard();

  useEffect(() => {
    void usePlayerStore.getState().fetchPlayers();
  }, []);

  const units = gameData?.data?.mechanics?.units ?? NO_UNITS;
  // A stored list may hold holes; they get no input.
  const shownUnits = useMemo(() => units.filter((u): u is GameUnit => !!u && typeof u === "object"), [units]);
  // A game of many units gets its inputs a step at a time, as the form is scrolled.
  const { shown: unitsShown, marker: moreUnits } = useStepwise(shownUnits.length, UNIT_STEP);
  const candidates = useMemo(() => scoreCandidates(gameData, players, rosters), [gameData, players, rosters]);
  const listed = useMemo(() => candidates.filter((p) => matchesPlayerSearch(p, search)), [candidates, search]);
  // A long list is drawn a step at a time as it is scrolled; a new search starts from the top.
  const [shownFor, setShownFor] = useState<{ list: readonly Player[]; count: number }>({ list: listed, count: LIST_STEP });
  const shown = shownFor.list === listed ? shownFor.count : LIST_STEP;
  const drawn = useMemo(() => listed.slice(0, shown), [listed, shown]);
  const avatarOf = useAvatarCache(drawn);
  const selectedPlayer = selected ? (findBySnowflake(selected, candidates) ?? findBySnowflake(selected, players)) : undefined;

  const code = useKeyboardWedge(armedField !== "");
  useEffect(() => {
    if (code !== "" && armedField === SEARCH_FIELD) {
      // The code only narrows the list: the operator still picks the player.
      // eslint-disable-next-line react-hooks/set-state-in-effect -- the reader's code arrives as the hook's value
      setSearch(code);
      setArmedField("");
      readerUsed.current = true;
    }
  }, [code, armedField]);

  const toggleArm = () => {
    if (armedField !== "") {
      setArmedField("");
      setSearch("");
      readerUsed.current = false;
    } else {
      setArmedField(SEARCH_FIELD);
    }
  };

  const pick = useCallback(
    (player: Player) => {
      if (armedField !== "") readerUsed.current = true;
      setSelected(player.snowflake || "");
      setSearch("");
      focusNext.current = "value";
    },
    [armedField],
  );

  useLayoutEffect(() => {
    const target = focusNext.current;
    if (target === null || !root.current) return;
    focusNext.current = null;
    if (target === "search") {
      root.current.querySelector<HTMLInputElement>(`input[name="${SEARCH_FIELD}"]`)?.focus();
      return;
    }
    // A game without units: the next control is "Add Score".
    const field = root.current.querySelector<HTMLInputElement>("[data-unit-inputs] input") ?? root.current.querySelector<HTMLButtonElement>("[data-add-score]");
    movingFocus.current = true;
    field?.focus();
    movingFocus.current = false;
    // A value typed before the player was picked stays, ready to be typed over.
    if (field instanceof HTMLInputElement && field.type === "text") field.select();
  });

  const setValue = (key: string, text: string) => setValues((current) => withUnitValue(current, key, text));

  const focusValue = (key: string) => {
    if (movingFocus.current) return;
    // A value is typed afresh: focusing the field empties it.
    setValue(key, "");
  };

  const submit = async () => {
    if (saving) return;
    setSaving(true);
    try {
      const result = await createNewScore({ values, player: selected, game, units, createScore });
      if (result.ok) {
        setNotice(savedNotice(result.records, units, selectedPlayer));
        setSelected("");
        setValues([]);
        setError("");
        focusNext.current = "search";
        if (readerUsed.current) setArmedField(SEARCH_FIELD);
        readerUsed.current = false;
      } else {
        setNotice("");
        // Saved scores leave the form, so that pressing again saves only the rest.
        if (result.saved.length > 0) setValues((current) => current.filter(([key]) => !result.saved.includes(key)));
        setError(result.error);
      }
    } finally {
      setSaving(false);
    }
  };

  // The lines may sit below the fold of a small window: bring them into sight.
  const errorLine = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    if (error !== "") errorLine.current?.scrollIntoView({ block: "nearest" });
  }, [error]);
  const noticeLine = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    if (notice !== "") noticeLine.current?.scrollIntoView({ block: "nearest" });
  }, [notice]);

  const onValueKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const scanned = endsScan(event);
    if (event.key !== "Enter" || !(event.target instanceof HTMLInputElement) || event.nativeEvent.isComposing) return;
    event.preventDefault();
    if (!scanned) void submit();
  };

  const heading = units.length > 0 ? toTitleCase(units[0]?.name) : "Score";

  return (
    <div ref={root} data-score-entry="true" className="flex w-full flex-col gap-3 rounded-2xl bg-slate-700/80 p-4 shadow-lg ring-1 ring-slate-600">
      <h2 className="text-center text-xl font-bold tracking-tight text-slate-50">Update Player {heading}</h2>
      <div className="grid grid-cols-2 gap-6">
        <div className="min-w-0">
          <PlayerPicker
            selected={selectedPlayer}
            listed={listed}
            search={search}
            armed={armedField === SEARCH_FIELD}
            avatarOf={avatarOf}
            onSearch={setSearch}
            onToggleArm={toggleArm}
            shown={shown}
            onShowMore={() => setShownFor({ list: listed, count: shown + LIST_STEP })}
            onPick={pick}
            onClear={() => {
              setSelected("");
              setSearch("");
              focusNext.current = "search";
            }}
          />
        </div>
        {/* Enter in a value field adds the score, as the button does. */}
        <div className="min-w-0">
          <div data-unit-inputs="true" onKeyDown={onValueKey}>
            {shownUnits.slice(0, unitsShown).map((unit) => (
              <UnitInput
                key={unit.id}
                unit={unit}
                value={unitValue(values, String(unit.id))}
                onValue={(text) => setValue(String(unit.id), text)}
                onFocus={() => focusValue(String(unit.id))}
              />
            ))}
            {unitsShown < shownUnits.length && <div key={`more-${unitsShown}`} ref={moreUnits} aria-hidden="true" className="h-8" />}
          </div>
          {/* Beside the values just typed, in sight without scrolling. Always in the page, so
              that screen readers hear each new text. */}
          <p
            ref={noticeLine}
            role="status"
            aria-live="polite"
            data-saved-notice="true"
            className={notice === "" ? "sr-only" : "mt-3 rounded-lg bg-emerald-500/15 px-4 py-2 text-center font-semibold text-emerald-200"}
          >
            {notice}
          </p>
        </div>
      </div>
      <button
        type="button"
        data-add-score="true"
        onClick={() => void submit()}
        disabled={saving}
        className={
          "inline-flex h-10 w-full items-center justify-center gap-2 rounded-full bg-sky-700 font-semibold text-white shadow-md ring-1 ring-sky-400 " +
          "transition hover:bg-sky-800 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-200 disabled:cursor-wait disabled:opacity-60"
        }
      >
        <Plus size={18} aria-hidden="true" />
        Add Score
      </button>
      {error !== "" && (
        <p ref={errorLine} role="alert" className="rounded-lg bg-red-500/15 px-4 py-2 text-center font-semibold text-red-300">
          {error}
        </p>
      )}
    </div>
  );
}
