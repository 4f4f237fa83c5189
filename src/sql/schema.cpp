#include "sql/schema.hpp"

namespace sql {

// Written with explicit escapes so that no editor or checkout can alter a line end.
const std::string_view kCreateTablesSql =
    "CREATE TABLE IF NOT EXISTS `games` (\r\n"
    "\t`id` integer PRIMARY KEY AUTOINCREMENT NOT NULL,\r\n"
    "\t`snowflake` text NOT NULL,\r\n"
    "\t`name` text NOT NULL,\r\n"
    "\t`description` text,\r\n"
    "\t`data` text,\r\n"
    "\t`roster` text,\r\n"
    "\t`created_at` text DEFAULT (CURRENT_TIMESTAMP),\r\n"
    "\t`updated_at` text DEFAULT (CURRENT_TIMESTAMP)\r\n"
    ");\r\n"
    "--> statement-breakpoint\r\n"
    "CREATE TABLE IF NOT EXISTS `players` (\r\n"
    "\t`id` integer PRIMARY KEY AUTOINCREMENT NOT NULL,\r\n"
    "\t`snowflake` text NOT NULL,\r\n"
    "\t`name` text NOT NULL,\r\n"
    "\t`data` text,\r\n"
    "\t`created_at` text DEFAULT (CURRENT_TIMESTAMP),\r\n"
    "\t`updated_at` text DEFAULT (CURRENT_TIMESTAMP)\r\n"
    ");\r\n"
    "--> statement-breakpoint\r\n"
    "CREATE TABLE IF NOT EXISTS `rosters` (\r\n"
    "\t`id` integer PRIMARY KEY AUTOINCREMENT NOT NULL,\r\n"
    "\t`snowflake` text NOT NULL,\r\n"
    "\t`name` text NOT NULL,\r\n"
    "\t`description` text,\r\n"
    "\t`allow` text,\r\n"
    "\t`deny` text,\r\n"
    "\t`opt_in` text,\r\n"
    "\t`opt_out` text,\r\n"
    "\t`created_at` text DEFAULT (CURRENT_TIMESTAMP),\r\n"
    "\t`updated_at` text DEFAULT (CURRENT_TIMESTAMP)\r\n"
    ");\r\n"
    "--> statement-breakpoint\r\n"
    "CREATE TABLE `scores` (\r\n"
    "\t`id` integer PRIMARY KEY AUTOINCREMENT NOT NULL,\r\n"
    "\t`snowflake` text NOT NULL,\r\n"
    "\t`player` text NOT NULL,\r\n"
    "\t`game` text NOT NULL,\r\n"
    "\t`unit_id` integer NOT NULL,\r\n"
    "\t`unit_type` text NOT NULL,\r\n"
    "\t`datum` integer NOT NULL,\r\n"
    "\t`created_at` text DEFAULT (CURRENT_TIMESTAMP),\r\n"
    "\t`updated_at` text DEFAULT (CURRENT_TIMESTAMP)\r\n"
    ");\r\n";

std::vector<SchemaMigration> host_migrations() {
  return {SchemaMigration{1, "Create tables", std::string(kCreateTablesSql), MigrationKind::Up}};
}

}  // namespace sql
