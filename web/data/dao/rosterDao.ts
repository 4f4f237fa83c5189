import { asc, eq } from "drizzle-orm";
import { db, unwrap } from "../database";
import { rosters } from "../schema";
import { generateSnowflake } from "../snowflake";
import type { Roster } from "../types";
import { pickColumns } from "./columns";

const ROSTER_COLUMNS = ["id", "snowflake", "name", "description", "allow", "deny", "opt_in", "opt_out", "created_at", "updated_at"] as const;

async function addRoster(record: Partial<Roster>): Promise<Roster> {
  try {
    const snowflake = generateSnowflake().toString();
    await unwrap(
      db.insert(rosters).values({
        snowflake,
        name: record.name as string,
        description: record.description,
        allow: record.allow,
        deny: record.deny,
        opt_in: record.opt_in,
        opt_out: record.opt_out,
      }),
    );
    const stored = await unwrap(db.select().from(rosters).where(eq(rosters.snowflake, snowflake)));
    if (stored.length === 0) throw new Error("Failed to create roster - no result returned");
    return stored[0];
  } catch (error) {
    console.error("Error in addRoster:", error);
    throw new Error("Failed to process roster");
  }
}

async function getRoster(id: number): Promise<Roster[]> {
  return await unwrap(db.select().from(rosters).where(eq(rosters.id, id)));
}

async function getRosters(limit: number): Promise<Roster[]> {
  try {
    return await unwrap(db.select().from(rosters).orderBy(asc(rosters.name)).limit(limit));
  } catch (error) {
    console.error("Error in getRosters:", error);
    throw error;
  }
}

async function updateRoster(record: Partial<Roster>): Promise<Roster> {
  try {
    await unwrap(
      db
        .update(rosters)
        .set(pickColumns(record, ROSTER_COLUMNS))
        .where(eq(rosters.id, record.id ?? -1)),
    );
    const snowflake = String(record.snowflake ?? "BAD_ID");
    const stored = await unwrap(db.select().from(rosters).where(eq(rosters.snowflake, snowflake)));
    if (stored.length === 0) throw new Error("Failed to update roster - record not found after update");
    return stored[0];
  } catch (error) {
    console.error("Error in updateRoster:", error);
    throw new Error("Failed to process roster");
  }
}

async function deleteRoster(record: Partial<Roster>): Promise<Roster[]> {
  return await unwrap(
    db
      .delete(rosters)
      .where(eq(rosters.id, record.id ?? -1))
      .returning(),
  );
}

export const RosterDao = { addRoster, getRoster, getRosters, updateRoster, deleteRoster };
