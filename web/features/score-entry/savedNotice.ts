import type { GameUnit, Player } from "../../data";
import type { ScoreRecord } from "./scoreValues";

/** Seconds as the operator writes a time: "1:30", or "1:02:03" from an hour on. */
export function clockText(seconds: number): string {
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  const s = seconds % 60;
  const two = (n: number) => String(n).padStart(2, "0");
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

function phrase(record: ScoreRecord, units: readonly GameUnit[]): string {
  const name = units.find((u) => u?.id === record.unit_id)?.name || "score";
  if (record.unit_type === "time") return `${name} ${clockText(record.datum)}`;
  if (record.unit_type === "flag") return `${name} ${record.datum ? "yes" : "no"}`;
  return `${record.datum} ${name}`;
}

const list = new Intl.ListFormat("en", { style: "long", type: "conjunction" });

/** What a submit saved, in words: "Saved 120 points and lap time 1:30 for Ada". */
export function savedNotice(records: readonly ScoreRecord[], units: readonly GameUnit[], player: Pick<Player, "name" | "snowflake"> | undefined): string {
  const who = player?.name || (player?.snowflake ? `#${player.snowflake}` : "the player");
  return `Saved ${list.format(records.map((r) => phrase(r, units)))} for ${who}`;
}
