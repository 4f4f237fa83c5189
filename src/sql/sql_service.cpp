#include "sql/sql_service.hpp"

#include <sqlite3.h>

#include <system_error>
#include <utility>

#include "shell/command_args.hpp"
#include "sql/errors.hpp"
#include "sql/migrate.hpp"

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

namespace {

void bind_value(sqlite3_stmt* stmt, int index, const Json& v) {
  int rc = SQLITE_OK;
  switch (v.type()) {
    case Json::value_t::null: rc = sqlite3_bind_null(stmt, index); break;
    case Json::value_t::string: {
      // The argument object outlives the statement's run, and the bindings are cleared after it.
      const auto& s = v.get_ref<const std::string&>();
      rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
      break;
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Every number is a double to the page; column affinity turns whole values into integers.
      rc = sqlite3_bind_double(stmt, index, v.get<double>());
      break;
    default: {
      const std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
      rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
  }
  if (rc != SQLITE_OK) throw last_error(sqlite3_db_handle(stmt));
}

bool only_blanks(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

std::string count_mismatch(std::size_t needed, std::size_t given, bool exact) {
  return std::string("the query takes ") + (exact ? "" : "at least ") + std::to_string(needed) + " values but " +
         std::to_string(given) + (given == 1 ? " was given" : " were given");
}

// A call of several statements runs inside a transaction of its own, so that a refused call
// writes nothing: the statements that ran before the failing one are rolled back with it. A
// call that manages its own transaction (BEGIN, COMMIT, SAVEPOINT ...) is left to it from there.
//
// A call that writes takes the write lock at its start. Taken later, by a read transaction that
// turns into a write, SQLite answers busy at once when another connection wrote meanwhile,
// without waiting in the busy handler.
class CallTransaction {
 public:
  explicit CallTransaction(sqlite3* db) : db_(db) {}
  CallTransaction(const CallTransaction&) = delete;
  CallTransaction& operator=(const CallTransaction&) = delete;
  ~CallTransaction() {
    // Not committed: the call failed. A failure may have ended the transaction already, so the
    // answer is of no interest.
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void open(bool writes) {
    if (sqlite3_exec(db_, writes ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw last_error(db_);
    open_ = true;
  }
  bool is_open() const { return open_; }
  void commit() {
    if (!open_) return;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) throw last_error(db_);
    open_ = false;
  }

 private:
  sqlite3* db_;
  bool open_ = false;
};

// Runs every statement of `query` in order, binding `values` across them. Hands the rows to
// `rows` when there is one; answers [rowsAffected, lastInsertId].
Json run_query(Connection& conn, const std::string& query, const Json& values, RowSink* rows) {
  sqlite3* db = conn.handle();
  CallTransaction transaction(db);
  bool own_transaction = false;
  bool call_writes = false;
  bool first = true;
  std::int64_t changed = 0;
  std::size_t pos = 0;
  std::size_t next_value = 0;
  while (pos < query.size()) {
    const std::string_view rest = std::string_view(query).substr(pos);
    const Prepared prepared = conn.prepare_cached(rest);
    const std::size_t consumed = prepared.consumed;
    sqlite3_stmt* stmt = prepared.stmt;
    if (consumed == 0) break;  // only a NUL is left, which ends the text for SQLite
    pos += consumed;
    if (!stmt) continue;
    StatementUse use(stmt);

    const auto params = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt));
    const bool last = only_blanks(rest.substr(consumed));
    if (std::exchange(first, false) && !last) call_writes = conn.writes_any(rest);
    // Writers of this process take turns (the turn lasts until the connection goes back).
    if (call_writes || !sqlite3_stmt_readonly(stmt)) conn.take_write_turn();
    if (prepared.transaction_control) {
      transaction.commit();
      own_transaction = true;
    } else if (!last && !own_transaction && !transaction.is_open() && sqlite3_get_autocommit(db)) {
      transaction.open(call_writes);
    }
    if (next_value + params > values.size() || (last && next_value + params != values.size())) {
      throw SqlError(count_mismatch(next_value + params, values.size(), last));
    }
    for (std::size_t i = 0; i < params; ++i) bind_value(stmt, static_cast<int>(i + 1), values[next_value + i]);
    next_value += params;

    const auto total_before = sqlite3_total_changes64(db);
    if (rows) rows->start_statement(stmt);
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) throw conn.error();
      if (rows) rows->add_row(stmt);
    }
    // sqlite3_changes keeps the count of the last data-changing statement, so it only counts
    // when this statement changed something.
    if (sqlite3_total_changes64(db) != total_before) changed += sqlite3_changes64(db);
  }
  if (next_value != values.size()) throw SqlError(count_mismatch(next_value, values.size(), true));
  transaction.commit();
  return Json::array({changed, static_cast<std::int64_t>(sqlite3_last_insert_rowid(db))});
}

}  // namespace

SqlService::SqlService(std::map<std::string, std::vector<SchemaMigration>> migrations, PoolSettings settings)
    : settings_(settings), registered_(std::move(migrations)) {}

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
  if (op == "select") {
    const auto a = statement_args(op, args);
    JsonRows rows(a.shape);
    run_statement(a.db, a.query, a.values, &rows);
    return rows.take();
  }
  if (op == "execute") {
    const auto a = statement_args(op, args);
    return run_statement(a.db, a.query, a.values, nullptr);
  }
  if (op == "close") return close(read_command_arg<std::optional<std::string>>(args, op, "db"));
  throw SqlError("unknown operation " + std::string(op));
}

std::string SqlService::call_text(std::string_view op, const shell::Payload& args,
                                  const std::optional<fs::path>& data_dir) {
  if (op != "select") return call(op, args, data_dir).dump(-1, ' ', false, Json::error_handler_t::replace);
  if (shut_down_.load()) throw SqlError("the SQL plugin has shut down");
  const auto a = statement_args(op, args);
  std::string text;
  TextRows rows(a.shape, text);
  run_statement(a.db, a.query, a.values, &rows);
  rows.finish();
  return text;
}

std::string SqlService::call_envelope(std::string_view op, const shell::Payload& args,
                                      const std::optional<fs::path>& data_dir) {
  try {
    return shell::ok_envelope_text(call_text(op, args, data_dir));
  } catch (const std::exception& e) {
    return shell::error_envelope(e.what());
  } catch (...) {
    return shell::error_envelope("unexpected failure in the SQL plugin");
  }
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

Json SqlService::run_statement(const std::string& db, const std::string& query, const Json& values, RowSink* rows) {
  std::shared_lock lock(databases_mutex_);
  auto it = open_.find(db);
  if (it == open_.end()) throw SqlError("database " + db + " not loaded");
  Lease conn = it->second->acquire();
  return run_query(*conn, query, values, rows);
}

Json SqlService::close(const std::optional<std::string>& db, bool interrupt) {
  std::vector<std::shared_ptr<Pool>> closing;
  if (interrupt) {
    // Statements in progress hold the table for reading: end them first, so that taking it for
    // writing below does not wait for them.
    std::shared_lock lock(databases_mutex_);
    for (auto& [name, pool] : open_)
      if (!db || name == *db) pool->interrupt();
  }
  {
    std::unique_lock lock(databases_mutex_);
    if (db) {
      auto it = open_.find(*db);
      if (it == open_.end()) throw SqlError("database " + *db + " not loaded");
      closing.push_back(std::move(it->second));
      open_.erase(it);
    } else {
      for (auto& [_, pool] : open_) closing.push_back(std::move(pool));
      open_.clear();
    }
  }
  for (auto& pool : closing) pool->close();
  return true;
}

void SqlService::close_all() { close(std::nullopt); }

void SqlService::shut_down() {
  shut_down_.store(true);
  close(std::nullopt, true);
}

}  // namespace sql
