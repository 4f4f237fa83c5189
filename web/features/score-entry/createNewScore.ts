import type { GameUnit, Score } from "../../data";
import { toTitleCase } from "../../ui/records";
import { hasMinus, isWellFormedTime, parseTimeToSeconds, readDecimal, scoreRecordSchema, type ScoreRecord, type UnitValues } from "./scoreValues";

export interface ScoreSubmit {
  values: UnitValues;
  /** The selected player's snowflake, "" for none. */
  player: string;
  /** The game's snowflake. */
  game: string;
  units: readonly GameUnit[];
  createScore: (record: ScoreRecord) => Promise<Score | null | undefined>;
}

export type SubmitResult =
  /** `records`: what was saved, in the order the values were touched. */
  | { ok: true; saved: string[]; records: ScoreRecord[] }
  /** `saved`: the unit keys whose scores were stored all the same; they leave the form. */
  | { ok: false; error: string; saved: string[] };

class EntryRefused extends Error {}

function fail(failure: unknown, saved: string[] = []): SubmitResult {
  console.error("Error in createNewScore:", failure);
  let error = "Failed to process scores";
  if (failure instanceof Error && failure.message) error = failure.message;
  return { ok: false, error, saved };
}

/** The record of one typed value, or the reason it cannot be saved. */
function recordOf(key: string, text: string, { units, player, game }: ScoreSubmit): ScoreRecord {
  const unit = units.find((u) => u?.id === Number(key));
  if (!unit) throw new EntryRefused(`Unit with id ${key} not found`);
  const name = toTitleCase(unit.name) || "this unit";
  // Blanks would read as 0: a score nobody typed.
  if (text.trim() === "") throw new EntryRefused(`Please enter a value for ${name}`);
  if (unit.type === "time") {
    if (!isWellFormedTime(text)) throw new EntryRefused(`Please enter ${name} as hh:mm:ss, mm:ss or seconds`);
    // "1:-5" would count 55 seconds: a minus anywhere is refused, not only a negative total.
    if (hasMinus(text)) throw new EntryRefused(`${name} cannot be negative`);
  }
  const datum = unit.type === "time" ? parseTimeToSeconds(text) : readDecimal(text);
  const checked = scoreRecordSchema(name, unit.type).safeParse({ unit_id: unit.id, unit_type: unit.type, datum, player, game });
  if (!checked.success) throw new EntryRefused(checked.error.issues[0].message);
  return checked.data;
}

/**
 * Saves one score per filled-in unit. Every value is checked before anything is saved, so a
 * refused value saves nothing and a retry never stores a score twice; the saves then run at once.
 */
export async function createNewScore(submit: ScoreSubmit): Promise<SubmitResult> {
  const filled = submit.values.filter(([, text]) => text !== "");
  if (filled.length === 0) return fail(new EntryRefused("Please enter a value for at least one unit"));
  if (!submit.player) return fail(new EntryRefused("Please select a player"));

  let records: [string, ScoreRecord][];
  try {
    records = filled.map(([key, text]) => [key, recordOf(key, text, submit)]);
  } catch (refusal) {
    return fail(refusal);
  }

  const outcomes = await Promise.allSettled(records.map(([, record]) => submit.createScore(record)));
  const saved: string[] = [];
  let failure: unknown;
  let failed = false;
  outcomes.forEach((outcome, i) => {
    if (outcome.status === "fulfilled" && outcome.value) {
      saved.push(records[i][0]);
    } else if (!failed) {
      failed = true;
      failure = outcome.status === "rejected" ? outcome.reason : new Error("Failed to create one or more scores");
    }
  });
  return failed ? fail(failure, saved) : { ok: true, saved, records: records.map(([, record]) => record) };
}
