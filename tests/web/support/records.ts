import type { Player, Roster } from "../../../web/data";

/** A player row as the store holds it. */
export const player = (id: number, name: string, snowflake: string, data: Player["data"] = {}): Player => ({
  id,
  name,
  snowflake,
  data,
  created_at: null,
  updated_at: null,
});

/** A roster row as the store holds it: roster "Finals" (r1) with empty lists, changed by `over`. */
export const rosterWith = (over: Partial<Roster> = {}): Roster => ({
  id: 1,
  snowflake: "r1",
  name: "Finals",
  description: "",
  allow: [],
  deny: [],
  opt_in: [],
  opt_out: [],
  created_at: null,
  updated_at: null,
  ...over,
});
