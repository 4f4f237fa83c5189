#pragma once
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ipc.hpp"
#include "shell/json.hpp"
#include "sql/pool.hpp"
#include "sql/rows.hpp"
#include "sql/schema.hpp"
#include "sql/write_gate.hpp"

namespace sql {

// The file name of a "sqlite:<bare file name>" connection string; nullopt for anything else.
std::optional<std::string> database_file_name(std::string_view db);

// The SQL plugin's state and its four operations, callable from any thread: the databases a
// load opens, until a close or the end of the process. The plugin runs every call as a task
// of its own threads; tests and benchmarks may call it directly.
class SqlService {
 public:
  explicit SqlService(std::map<std::string, std::vector<SchemaMigration>> migrations, PoolSettings settings = {});
  ~SqlService();

  // Runs "load", "execute" or "close" with the page's argument object on the calling thread.
  // `data_dir` is the per-user folder (only load reads it). Answers the operation's value; throws
  // shell::ArgumentError or SqlError whose what() is the refusal text.
  shell::Json call(std::string_view operation, const shell::Payload& args,
                   const std::optional<std::filesystem::path>& data_dir);

  // Runs a select, handing its rows to `rows` in the shape the call asks for. Throws as `call`
  // does.
  void select(const shell::Payload& args, RowSink& rows);

  // A select's value as JSON text, its rows written straight from the statement with no value
  // built per cell. Throws as `call` does.
  std::string select_text(const shell::Payload& args);

  // Closes every open database and waits until their connections are closed.
  void close_all();

  // The process is ending: interrupts the statements in progress, closes every database and
  // refuses every later call.
  void shut_down();

 private:
  shell::Json load(const std::string& db, const std::optional<std::filesystem::path>& data_dir);
  struct StatementArgs;
  static StatementArgs statement_args(std::string_view op, const shell::Payload& args);
  static RowShape row_shape(const shell::Payload& args);
  shell::Json run_statement(const std::string& db, const std::string& query, const shell::Json& values, RowSink* rows,
                            RowShape shape = RowShape::Objects);
  shell::Json close(const std::optional<std::string>& db);
  void close_every(bool interrupt);

  PoolSettings settings_;
  std::mutex create_mutex_;                                                  // also guards write_gates_
  std::map<std::filesystem::path, std::shared_ptr<WriteGate>> write_gates_;  // one per file
  std::mutex migrations_mutex_;  // held by every load while it looks for and runs migrations
  std::map<std::string, std::vector<SchemaMigration>> registered_;
  std::shared_mutex databases_mutex_;  // read for a statement's whole run, written to store or drop a pool
  std::map<std::string, std::shared_ptr<Pool>, std::less<>> open_;
  std::atomic<bool> shut_down_{false};
};

}  // namespace sql
