// 64-bit record ids: 42 bits of milliseconds since the epoch, 5 bits worker, 5 bits process,
// 12 bits sequence. Only the controller page stores new ids, so one worker and process suffice.

/** 2024-01-01T00:00:00.000Z in milliseconds since 1970. */
export const SNOWFLAKE_EPOCH = 1704067200000;

const WORKER_ID = 0n;
const PROCESS_ID = 1n;
const EPOCH = BigInt(SNOWFLAKE_EPOCH);

let sequence = 0n;

/**
 * A new id. The sequence advances with every id, whatever the clock says, so ids made in the
 * same millisecond differ and the read-back by snowflake after an insert finds only its own row.
 */
export function generateSnowflake(): bigint {
  const elapsed = BigInt(Date.now()) - EPOCH;
  const id = (elapsed << 22n) | (WORKER_ID << 17n) | (PROCESS_ID << 12n) | sequence;
  sequence = (sequence + 1n) & 0xfffn;
  return BigInt.asUintN(64, id);
}
