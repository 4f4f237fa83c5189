#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sql {

enum class MigrationKind { Up, Down };

// One migration as the host registers it with the SQL plugin.
struct SchemaMigration {
  std::int64_t version = 0;
  std::string description;
  std::string sql;
  MigrationKind kind = MigrationKind::Up;
};

// The schema script of version 1, the bytes of migrations/0001_create_tables.sql as the build
// embeds them. Its SHA-384 is stored in every database file, so it must not change by a single
// byte (CR LF line ends and TAB indents included).
extern const std::string_view kCreateTablesSql;

// The connection string the host registers its migrations under.
inline constexpr std::string_view kMainDatabase = "sqlite:plexad.db";

// The host's migration list: version 1, "Create tables".
std::vector<SchemaMigration> host_migrations();

}  // namespace sql
