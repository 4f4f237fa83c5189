import { Eraser, Lock, Plus, Trash2 } from "lucide-react";
import type { Draft } from "immer";
import { useEffect, useId, useState } from "react";
import { generateSnowflake, useScoreStore, type GameData, type GameDisplay, type GameUnit } from "../../data";
import { logView } from "../../lib/logView";
import { FormSelect, type Selection } from "../../ui/FormSelect";
import { useStepwise } from "../../ui/useStepwise";
import { ClearScoresDialog, confirmationOf, type ClearTarget } from "./ClearScoresDialog";
import { DesignFrame, SectionHeading } from "./DesignFrame";
import type { DesignSave } from "./saveFlow";
import { noticesFor, storedProblems } from "./notices";
import { mechanicsSchema } from "./schemas";
import { fewLines, soundMechanics } from "./soundParts";
import { useUnitCounts } from "./unitTotals";
import { useDesignForm } from "./useDesignForm";
import { objectOf, type WorkingGame } from "./workingCopy";

export const typeChoices: Selection[] = [
  { label: "Score", value: "score" },
  { label: "Flag", value: "flag" },
  { label: "Time", value: "time" },
];

/** A new unit id: a snowflake as a plain JSON number. */
export const newUnitId = () => Number(generateSnowflake());

function unitsOf(working: WorkingGame): GameUnit[] | undefined {
  const units = objectOf<{ units?: unknown }>(working.data.mechanics).units;
  return Array.isArray(units) ? (units as GameUnit[]) : undefined;
}

/**
 * When the tab opens: units without an id (or with id 0) get one, and the stored list is read as
 * the tab can show and save it (see `readUnits`).
 */
function prepareUnits(draft: Draft<WorkingGame>): string[] {
  return fewLines(soundMechanics(draft, newUnitId));
}

const OWN_PARTS = {
  mechanics: "The default unit shows in their place, and Edit saves it.",
  units: "Edit saves the units shown here in their place.",
};

/**
 * The stored displays without the ids of units that this save removes: a table sorted or
 * filtered by a unit that is gone would show nothing.
 */
export function withoutRemovedUnits(displays: unknown, storedUnits: unknown, keptUnits: readonly GameUnit[]): unknown {
  if (!Array.isArray(displays)) return displays;
  const kept = new Set(keptUnits.map((u) => String(u?.id)));
  const removed = new Set((Array.isArray(storedUnits) ? (storedUnits as GameUnit[]) : []).map((u) => String(u?.id)).filter((id) => !kept.has(id)));
  if (removed.size === 0) return displays;
  return displays.map((d: GameDisplay) => {
    if (d === null || typeof d !== "object") return d;
    const next: GameDisplay = { ...d };
    if (next.sortUnit !== undefined && next.sortUnit !== null && removed.has(String(next.sortUnit))) delete next.sortUnit;
    if (Array.isArray(next.filteredUnits)) next.filteredUnits = next.filteredUnits.filter((id) => !removed.has(String(id)));
    return next;
  });
}

export const mechanicsSave: DesignSave = {
  schema: mechanicsSchema,
  merge(stored, working) {
    const mechanics = objectOf<NonNullable<GameData["mechanics"]>>(working.data.mechanics);
    const merged: GameData = { ...stored, mechanics };
    if (stored.displays !== undefined) {
      merged.displays = withoutRemovedUnits(stored.displays, objectOf<{ units?: unknown }>(stored.mechanics).units, mechanics.units ?? []) as GameDisplay[];
    }
    console.log("Merged data:", logView({ storedData: stored, newMechanics: mechanics, mergedData: merged }));
    return merged;
  },
  record(stored, w) {
    const record = {
      id: stored?.id || w.id,
      snowflake: stored?.snowflake || w.snowflake,
      name: stored?.name || w.name,
      description: stored?.description || w.description,
      roster: stored?.roster || w.roster,
    };
    console.log("About to call editGame with:", logView(record));
    return record;
  },
  logStoreError: true,
  successLog: "Update successful, closing form...",
};

const SHOWN = new Set<string>();

/**
 * The console lines of the unit totals, once per total worked out: for the drawn units, again
 * when the game's list or the units change. The lists are given by their sizes: a game's list
 * may hold every score it ever had.
 */
function useTotalLines(game: string | undefined, counts: ReadonlyMap<number, number> | undefined, units: readonly GameUnit[]) {
  const size = useScoreStore((s) => (game ? s.gameScores[game]?.length : undefined));
  const ids = units.map((u) => String(u.id)).join(",");
  useEffect(() => {
    if (!counts || size === undefined || ids === "") return;
    for (const id of ids.split(",")) {
      console.log("Calculating total for unit ID:", Number(id));
      console.log("All scores:", size);
      console.log("Filtered scores:", counts.get(Number(id)) ?? 0);
    }
  }, [counts, size, ids]);
}

const iconButton =
  "inline-flex h-10 w-10 shrink-0 items-center justify-center rounded-lg transition focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-300";

export function FormGameMechanics({ onSuccess }: { onSuccess?: () => void } = {}) {
  const form = useDesignForm(true, onSuccess, prepareUnits);
  const { working } = form;
  const notices = [...noticesFor(storedProblems(form.stored), OWN_PARTS), ...form.notes];
  const snowflake = form.stored?.snowflake ?? (working.snowflake !== "BAD_ID" ? working.snowflake : undefined);
  const fetchScoresByGame = useScoreStore((s) => s.fetchScoresByGame);
  const deleteScoresByUnitId = useScoreStore((s) => s.deleteScoresByUnitId);
  const counts = useUnitCounts(snowflake);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [target, setTarget] = useState<ClearTarget | null>(null);
  const [typed, setTyped] = useState("");
  const nameId = useId();

  useEffect(() => {
    if (snowflake) void fetchScoresByGame(snowflake);
  }, [snowflake, fetchScoresByGame]);

  const units = unitsOf(working);
  // A unit's row is tall: a step of 20 fills the panel on the largest screens.
  const { shown, marker, reveal } = useStepwise(units?.length ?? 0, 20);
  const drawn = units?.slice(0, shown) ?? [];
  /** The unit's total; undefined while the game's scores are being read. */
  const totalOf = (unit: GameUnit): number | undefined => {
    if (!snowflake) return 0;
    return counts === undefined ? undefined : (counts.get(Number(unit.id)) ?? 0);
  };
  useTotalLines(snowflake, counts, drawn);

  const writeUnits = (change: (units: GameUnit[]) => void) =>
    form.update((draft) => {
      const mechanics = (draft.data.mechanics ??= {});
      if (!Array.isArray(mechanics.units)) mechanics.units = [];
      change(mechanics.units);
    });

  const openDialog = (unit: GameUnit) => {
    setTarget({ id: unit.id ?? -1, name: unit.name ?? "", total: totalOf(unit) ?? 0 });
    setTyped("");
    setDialogOpen(true);
  };
  const forget = () => {
    setDialogOpen(false);
    setTarget(null);
    setTyped("");
  };
  const deleteScores = async () => {
    if (!snowflake || !target) {
      console.error("No game snowflake or unit to delete");
      return;
    }
    if (typed !== confirmationOf(target)) {
      console.error("Confirmation text does not match unit name");
      return;
    }
    try {
      await deleteScoresByUnitId(target.id, snowflake);
      console.log(`Successfully deleted ${target.total} scores for unit ${target.id}`);
      forget();
    } catch (failure) {
      console.error("Failed to delete scores:", failure);
    }
  };

  const save = () => {
    console.log("editGameData called with:", logView({ formData: working, units, gameId: working.id, gameName: working.name }));
    void form.save(mechanicsSave, SHOWN);
  };

  return (
    <DesignFrame heading={`${form.stored?.name ?? working.name ?? ""} Mechanics`} working={working} message={form.errors.name} notices={notices} onSave={save}>
      <SectionHeading>Units and Values</SectionHeading>
      <div className="mb-3 flex items-center justify-between gap-3">
        <h3 className="text-base font-semibold text-slate-100">Game Units</h3>
        <button
          type="button"
          onClick={() => {
            // A new unit shows at once, also under a long list that is drawn a step at a time.
            if (shown >= (units?.length ?? 0)) reveal(shown + 1);
            writeUnits((list) => void list.push({ name: "", type: "score", id: newUnitId() }));
          }}
          className="inline-flex h-9 items-center gap-1 rounded-lg bg-sky-700 px-3 text-sm font-semibold text-white shadow transition hover:bg-sky-800 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-sky-300"
        >
          <Plus size={16} aria-hidden="true" />
          {" Add Unit"}
        </button>
      </div>

      {!units || units.length === 0 ? (
        <div className="rounded-xl border-2 border-dashed border-slate-600 px-4 py-6 text-center text-slate-300">
          No units defined. Click &quot;Add Unit&quot; to create your first game unit.
        </div>
      ) : (
        <ul className="flex flex-col gap-3">
          {drawn.map((unit, index) => {
            const total = totalOf(unit);
            const locked = total === undefined || total > 0;
            const inputId = `${nameId}-${index}`;
            return (
              <li key={`${String(unit.id)}-${index}`} data-testid="unit-row" className="rounded-xl bg-slate-800/70 p-3 ring-1 ring-slate-700">
                <label htmlFor={inputId} className="mb-1 block text-sm font-bold tracking-wide text-slate-200">
                  Name
                </label>
                <input
                  id={inputId}
                  value={unit.name ?? ""}
                  placeholder="Unit name (e.g., points, coins, lives)"
                  onChange={(e) => {
                    const name = e.target.value.toLowerCase();
                    writeUnits((list) => void (list[index].name = name));
                  }}
                  className="w-full rounded-lg border border-slate-500 bg-slate-900 px-3 py-2 text-slate-50 placeholder:text-slate-400 outline-none transition hover:border-slate-400 focus:border-sky-400 focus:ring-2 focus:ring-sky-400/40"
                />
                <div className="mt-3 flex items-end gap-3">
                  <div className="min-w-0 flex-1">
                    <span className="mb-1 flex items-center gap-1 text-sm font-bold tracking-wide text-slate-200">
                      Type
                      {locked && <Lock size={14} aria-label="Type locked while the unit has scores" className="text-amber-300" />}
                    </span>
                    <div inert={locked} className={locked ? "pointer-events-none opacity-50" : ""}>
                      <FormSelect
                        selections={typeChoices}
                        defaultValue={unit.type || "score"}
                        selectPlaceholder="Select Type"
                        selectPrefix={`type-${index}`}
                        noAvatar
                        moreClasses="w-full"
                        handleSelect={(value) => {
                          if (locked) return;
                          writeUnits((list) => void (list[index].type = value as GameUnit["type"]));
                        }}
                      />
                    </div>
                  </div>
                  <div className="w-20 shrink-0 text-center">
                    <span className="block text-xs uppercase tracking-wider text-slate-400">Total</span>
                    <span className="block text-lg font-semibold tabular-nums text-slate-50" title={total === undefined ? "Counting the scores..." : undefined}>
                      {total === undefined ? "…" : total}
                    </span>
                  </div>
                  {total === undefined ? (
                    <button type="button" disabled title="Counting the scores..." className={`${iconButton} cursor-wait bg-slate-700 text-slate-400`}>
                      <Trash2 size={18} aria-hidden="true" />
                    </button>
                  ) : total > 0 ? (
                    <button
                      type="button"
                      title={`Clear all ${total} score(s) for this unit`}
                      aria-label={`Clear all ${total} score(s) for this unit`}
                      onClick={() => openDialog(unit)}
                      className={`${iconButton} bg-sky-700 text-white hover:bg-sky-800`}
                    >
                      <Eraser size={18} aria-hidden="true" />
                    </button>
                  ) : (
                    <button
                      type="button"
                      disabled={units.length === 1}
                      title={units.length === 1 ? "Cannot remove the last unit" : "Remove unit"}
                      aria-label={units.length === 1 ? "Cannot remove the last unit" : "Remove unit"}
                      onClick={() => writeUnits((list) => void list.splice(index, 1))}
                      className={
                        `${iconButton} ` +
                        (units.length === 1
                          ? "cursor-not-allowed bg-slate-700 text-slate-500"
                          : "bg-slate-900 text-red-300 ring-1 ring-slate-600 hover:bg-red-600 hover:text-white")
                      }
                    >
                      <Trash2 size={18} aria-hidden="true" />
                    </button>
                  )}
                </div>
              </li>
            );
          })}
          {shown < units.length && <li key={`more-${shown}`} ref={marker} aria-hidden="true" className="h-8" />}
        </ul>
      )}

      <ClearScoresDialog
        open={dialogOpen}
        target={target}
        typed={typed}
        onType={setTyped}
        onOpenChange={setDialogOpen}
        onCloseButton={forget}
        onDelete={() => void deleteScores()}
      />
    </DesignFrame>
  );
}
