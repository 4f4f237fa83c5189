#include "sql/sql_service.hpp"

#include <system_error>
#include <utility>

#include "shell/command_args.hpp"
#include "sql/errors.hpp"
#include "sql/migrate.hpp"
#include "sql/statement_runner.hpp"

namespace sql {

namespace fs = std::filesystem;
using shell::Json;

std::optional<std::string> database_file_name(std::string_view db) {
  const auto colon = db.find(':');
  if (colon == std::string_view::npos || db.substr(0, colon) != "sqlite") return std::nullopt;
  const std::string_view name = db.substr(colon + 1);
  // Only a bare name inside the per-user folder: no path, no drive, nothing SQLite would read
  // past (a NUL would end the name early).
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

SqlService::SqlService(std::map<std::string, std::vector<SchemaMigration>> migrations, PoolSettings settings)
    : settings_(std::move(settings)), registered_(std::move(migrations)) {}

SqlService::~SqlService() { close_all(); }

// select's optional "rows": "objects" (keys in result-column order, the default) or "arrays"
// (each row the list of its values, a third shorter on the wire for the same rows).
RowShape SqlService::row_shape(const shell::Payload& args) {
  const auto shape = shell::read_command_arg<std::optional<std::string>>(args, "select", "rows");
  if (!shape || *shape == "objects") return RowShape::Objects;
  if (*shape == "arrays") return RowShape::Arrays;
  throw SqlError("unknown row shape " + *shape + ", expected objects or arrays");
}

// The arguments of select and execute, read in the order a refusal names the first bad one.
struct SqlService::StatementArgs {
  std::string db;
  std::string query;
  Json values;
  RowShape shape = RowShape::Objects;
};

SqlService::StatementArgs SqlService::statement_args(std::string_view op, const shell::Payload& args) {
  using shell::read_command_arg;
  StatementArgs out;
  out.db = read_command_arg<std::string>(args, op, "db");
  out.query = read_command_arg<std::string>(args, op, "query");
  out.values = std::move(read_command_arg<shell::JsonArray>(args, op, "values").value);
  if (op == "select") out.shape = row_shape(args);
  return out;
}

Json SqlService::call(std::string_view op, const shell::Payload& args, const std::optional<fs::path>& data_dir) {
  using shell::read_command_arg;
  if (shut_down_.load()) throw SqlError("the SQL plugin has shut down");
  if (op == "load") return load(read_command_arg<std::string>(args, op, "db"), data_dir);
  if (op == "execute") {
    const auto a = statement_args(op, args);
    return run_statement(a.db, a.query, a.values, nullptr);
  }
  if (op == "close") return close(read_command_arg<std::optional<std::string>>(args, op, "db"));
  throw SqlError("unknown operation " + std::string(op));
}

void SqlService::select(const shell::Payload& args, RowSink& rows) {
  if (shut_down_.load()) throw SqlError("the SQL plugin has shut down");
  const auto a = statement_args("select", args);
  run_statement(a.db, a.query, a.values, &rows, a.shape);
}

std::string SqlService::select_text(const shell::Payload& args) {
  std::string text;
  TextRows rows(text);
  select(args, rows);
  rows.finish();
  return text;
}

Json SqlService::load(const std::string& db, const std::optional<fs::path>& data_dir) {
  const auto name = database_file_name(db);
  if (!name) throw SqlError("invalid connection url: " + db);
  if (!data_dir) throw SqlError("could not find the application data folder");
  std::error_code ec;
  fs::create_directories(*data_dir, ec);
  if (ec) throw SqlError("could not create the application data folder " + data_dir->string() + ": " + ec.message());

  const fs::path file = *data_dir / *name;
  PoolSettings settings = settings_;
  {
    // Loads of one process create a missing file once; the first one in sets it to WAL.
    std::lock_guard lock(create_mutex_);
    if (!fs::exists(file, ec)) create_database_file(file, settings_.connection);
    // Every pool on the file, a replaced one still finishing its statements included, queues
    // its writers in the same line.
    auto& gate = write_gates_[file];
    if (!gate) gate = std::make_shared<WriteGate>();
    settings.connection.write_gate = gate;
  }

  auto pool = Pool::create(file, settings);
  {
    // Refuse the load now when the file cannot be opened, not at the first statement.
    Lease probe = pool->acquire();
  }
  {
    std::lock_guard lock(migrations_mutex_);
    if (auto node = registered_.extract(db)) {
      try {
        Lease conn = pool->acquire();
        run_migrations(*conn, node.mapped());
      } catch (...) {
        // Put the list back so that every later load refuses too instead of serving the file.
        registered_.insert(std::move(node));
        throw;
      }
    }
  }
  std::shared_ptr<Pool> previous;
  {
    std::unique_lock lock(databases_mutex_);
    previous = std::exchange(open_[db], pool);
  }
  if (previous) previous->close();
  return db;
}

Json SqlService::run_statement(const std::string& db, const std::string& query, const Json& values, RowSink* rows,
                               RowShape shape) {
  std::shared_lock lock(databases_mutex_);
  auto it = open_.find(db);
  if (it == open_.end()) throw SqlError("database " + db + " not loaded");
  Lease conn = it->second->acquire();
  return run_statements(*conn, query, values, rows, shape);
}

Json SqlService::close(const std::optional<std::string>& db) {
  if (!db) {
    close_every(false);
    return true;
  }
  std::shared_ptr<Pool> closing;
  {
    std::unique_lock lock(databases_mutex_);
    auto it = open_.find(*db);
    if (it == open_.end()) throw SqlError("database " + *db + " not loaded");
    closing = std::move(it->second);
    open_.erase(it);
  }
  closing->close();
  return true;
}

void SqlService::close_every(bool interrupt) {
  if (interrupt) {
    // Statements in progress hold the table for reading: end them first, so that taking it for
    // writing below does not wait for them.
    std::shared_lock lock(databases_mutex_);
    for (auto& [_, pool] : open_) pool->interrupt();
  }
  // Taken out whole: the destructor comes this way, so nothing here may allocate or refuse.
  decltype(open_) closing;
  {
    std::unique_lock lock(databases_mutex_);
    closing.swap(open_);
  }
  for (auto& [_, pool] : closing) pool->close();
}

void SqlService::close_all() { close_every(false); }

void SqlService::shut_down() {
  shut_down_.store(true);
  close_every(true);
}

}  // namespace sql
