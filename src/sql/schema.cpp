#include "sql/schema.hpp"

namespace sql {

// kCreateTablesSql is embedded by the build from migrations/0001_create_tables.sql.

std::vector<SchemaMigration> host_migrations() {
  return {SchemaMigration{1, "Create tables", std::string(kCreateTablesSql), MigrationKind::Up}};
}

}  // namespace sql
