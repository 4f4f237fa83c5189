// The four tables as the query builder sees them. Column order here is the order of every
// select list, returning list, insert column list and update assignment list.

import { sql } from "drizzle-orm";
import { integer, sqliteTable, text } from "drizzle-orm/sqlite-core";
import type { GameData, PlayerData } from "./types";

const createdAt = () => text("created_at").default(sql`(CURRENT_TIMESTAMP)`);
const updatedAt = () => text("updated_at").default(sql`(CURRENT_TIMESTAMP)`);

export const games = sqliteTable("games", {
  id: integer("id").primaryKey({ autoIncrement: true }),
  snowflake: text("snowflake").notNull(),
  name: text("name").notNull(),
  description: text("description"),
  data: text("data", { mode: "json" }).$type<GameData>(),
  roster: text("roster"),
  created_at: createdAt(),
  updated_at: updatedAt(),
});

export const players = sqliteTable("players", {
  id: integer("id").primaryKey({ autoIncrement: true }),
  snowflake: text("snowflake").notNull(),
  name: text("name").notNull(),
  data: text("data", { mode: "json" }).$type<PlayerData>(),
  created_at: createdAt(),
  updated_at: updatedAt(),
});

export const scores = sqliteTable("scores", {
  id: integer("id").primaryKey({ autoIncrement: true }),
  snowflake: text("snowflake").notNull(),
  player: text("player").notNull(),
  game: text("game").notNull(),
  unit_id: integer("unit_id").notNull(),
  unit_type: text("unit_type").notNull(),
  datum: integer("datum").notNull(),
  created_at: createdAt(),
  updated_at: updatedAt(),
});

export const rosters = sqliteTable("rosters", {
  id: integer("id").primaryKey({ autoIncrement: true }),
  snowflake: text("snowflake").notNull(),
  name: text("name").notNull(),
  description: text("description"),
  allow: text("allow", { mode: "json" }).$type<string[]>(),
  deny: text("deny", { mode: "json" }).$type<string[]>(),
  opt_in: text("opt_in", { mode: "json" }).$type<string[]>(),
  opt_out: text("opt_out", { mode: "json" }).$type<string[]>(),
  created_at: createdAt(),
  updated_at: updatedAt(),
});

export const DatabaseSchema = { games, players, scores, rosters };
export type DatabaseSchema = typeof DatabaseSchema;
