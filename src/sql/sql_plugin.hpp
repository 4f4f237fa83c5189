#pragma once
#include <map>
#include <string>
#include <vector>

#include "shell/plugin.hpp"
#include "sql/schema.hpp"

namespace sql {

// Builds the "sql" plugin (operations load, select, execute, close):
//   sql::SqlPluginBuilder().add_migrations("sqlite:plexad.db", sql::host_migrations()).build()
// Nothing is opened until a page loads a connection string.
class SqlPluginBuilder {
 public:
  // Registers a migration list under the exact connection string; a second call for the same
  // string adds to its list.
  SqlPluginBuilder& add_migrations(std::string db, std::vector<SchemaMigration> migrations);
  shell::PluginPtr build();

 private:
  std::map<std::string, std::vector<SchemaMigration>> migrations_;
};

}  // namespace sql
