import type { Player } from "../../../web/data";

/** A player row as the store holds it. */
export const player = (id: number, name: string, snowflake: string, data: Player["data"] = {}): Player => ({
  id,
  name,
  snowflake,
  data,
  created_at: null,
  updated_at: null,
});
