#pragma once
#include <string_view>
#include <vector>

#include "sql/connection.hpp"
#include "sql/schema.hpp"

namespace sql {

// The bookkeeping table the runner keeps in every migrated file.
inline constexpr std::string_view kMigrationsTable = "_schema_migrations";

// Brings the database up to the list: checks the rows of migrations applied earlier and applies
// the missing ones of kind up, each in one transaction. Throws SqlError with the refusal text.
void run_migrations(Connection& conn, const std::vector<SchemaMigration>& migrations);

}  // namespace sql
