import type { Roster } from "../../data";

export type RosterListKey = "allow" | "deny" | "opt_in" | "opt_out";
export type RosterChange = { list: RosterListKey; op: "add" | "remove"; snowflake: string };

/** A copy of the roster with one player put on or taken off one of its lists. */
export function applyRosterChange(roster: Roster, { list, op, snowflake }: RosterChange): Roster {
  const old = roster[list] ?? [];
  const next = op === "add" ? [...old, snowflake] : old.filter((s) => s !== snowflake);
  return { ...roster, [list]: next };
}

function onEitherList(roster: Roster, { list, snowflake }: RosterChange): boolean {
  const lists: RosterListKey[] = list === "allow" || list === "deny" ? ["allow", "deny"] : [list];
  return lists.some((l) => (roster[l] ?? []).includes(snowflake));
}

export interface RosterChangeDeps {
  /** The roster in the selection right now, or none. */
  getSelected: () => Roster | undefined;
  editRoster: (roster: Roster) => Promise<Roster>;
  select: (roster: Roster) => void;
}

/**
 * Runs roster changes one at a time. Each change is built when its turn comes, from the roster
 * the previous save answered, so two quick presses never overwrite each other.
 */
export function createRosterChangeQueue({ getSelected, editRoster, select }: RosterChangeDeps) {
  let tail: Promise<void> = Promise.resolve();

  const run = async (target: string, change: RosterChange) => {
    const current = getSelected();
    // The operator may have moved to another roster or away while earlier saves ran.
    if (!current || current.snowflake !== target) return;
    // A choice made while an earlier save ran may be stale: the picker offers only players on
    // neither list, so an add that the saved roster already covers is dropped.
    if (change.op === "add" && onEitherList(current, change)) return;
    try {
      const answer = await editRoster(applyRosterChange(current, change));
      console.log("roster update response", answer);
      const now = getSelected();
      if (now && now.snowflake === target) select(answer);
    } catch (err) {
      console.error("Failed to edit roster:", err);
    }
  };

  return function change(change: RosterChange): Promise<void> {
    const current = getSelected();
    if (!current) return tail;
    const target = current.snowflake;
    tail = tail.then(() => run(target, change));
    return tail;
  };
}
