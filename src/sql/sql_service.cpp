#include "sql/sql_service.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>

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

Json column_value(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return Json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return Json(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      return Json(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
      const int n = sqlite3_column_bytes(stmt, i);
      Json bytes = Json::array();
      bytes.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(n));
      for (int k = 0; k < n; ++k) bytes.push_back(p[k]);
      return bytes;
    }
    default: return Json();
  }
}

bool only_blanks(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

std::string count_mismatch(std::size_t needed, std::size_t given, bool exact) {
  return std::string("the query takes ") + (exact ? "" : "at least ") + std::to_string(needed) + " values but " +
         std::to_string(given) + (given == 1 ? " was given" : " were given");
}

// A call of several statements runs inside a savepoint of its own, so that a refused call
// writes nothing: the statements that ran before the failing one are rolled back with it. A
// call that manages its own transaction (BEGIN, COMMIT, SAVEPOINT ...) is left to it from there.
class CallSavepoint {
 public:
  explicit CallSavepoint(sqlite3* db) : db_(db) {}
  CallSavepoint(const CallSavepoint&) = delete;
  CallSavepoint& operator=(const CallSavepoint&) = delete;
  ~CallSavepoint() {
    // Not released: the call failed. A failure may have ended the transaction already, so the
    // answers of these two are of no interest.
    if (!open_) return;
    sqlite3_exec(db_, "ROLLBACK TO plexadrome_call", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "RELEASE plexadrome_call", nullptr, nullptr, nullptr);
  }
  void open() {
    if (sqlite3_exec(db_, "SAVEPOINT plexadrome_call", nullptr, nullptr, nullptr) != SQLITE_OK) throw last_error(db_);
    open_ = true;
  }
  bool is_open() const { return open_; }
  void release() {
    if (!open_) return;
    if (sqlite3_exec(db_, "RELEASE plexadrome_call", nullptr, nullptr, nullptr) != SQLITE_OK) throw last_error(db_);
    open_ = false;
  }

 private:
  sqlite3* db_;
  bool open_ = false;
};

// Runs every statement of `query` in order, binding `values` across them. Collects the rows
// when `rows` is set, each as an object or as the list of its values; answers them, or
// [rowsAffected, lastInsertId].
Json run_query(Connection& conn, const std::string& query, const Json& values, bool rows, RowShape shape) {
  sqlite3* db = conn.handle();
  CallSavepoint savepoint(db);
  bool own_transaction = false;
  Json out = Json::array();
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
    if (prepared.transaction_control) {
      savepoint.release();
      own_transaction = true;
    } else if (!last && !own_transaction && !savepoint.is_open() && sqlite3_get_autocommit(db)) {
      savepoint.open();
    }
    if (next_value + params > values.size() || (last && next_value + params != values.size())) {
      throw SqlError(count_mismatch(next_value + params, values.size(), last));
    }
    for (std::size_t i = 0; i < params; ++i) bind_value(stmt, static_cast<int>(i + 1), values[next_value + i]);
    next_value += params;

    const auto total_before = sqlite3_total_changes64(db);
    std::vector<std::string> names;
    bool unique_names = true;
    if (rows) {
      const int n = sqlite3_column_count(stmt);
      names.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        names.emplace_back(name ? name : "");
      }
      std::vector<std::string_view> sorted(names.begin(), names.end());
      std::sort(sorted.begin(), sorted.end());
      unique_names = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    }
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) throw conn.error();
      if (!rows) continue;
      if (shape == RowShape::Arrays) {
        Json list = Json::array();
        auto& items = list.get_ref<Json::array_t&>();
        items.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) items.push_back(column_value(stmt, static_cast<int>(i)));
        out.push_back(std::move(list));
        continue;
      }
      Json row = Json::object();
      if (unique_names) {
        // Appending skips the key search of operator[]; names were checked for duplicates once.
        auto& obj = row.get_ref<Json::object_t&>();
        obj.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
          obj.emplace_back(names[i], column_value(stmt, static_cast<int>(i)));
      } else {
        // A repeated name keeps its first position and the last column's value.
        for (std::size_t i = 0; i < names.size(); ++i) row[names[i]] = column_value(stmt, static_cast<int>(i));
      }
      out.push_back(std::move(row));
    }
    // sqlite3_changes keeps the count of the last data-changing statement, so it only counts
    // when this statement changed something.
    if (sqlite3_total_changes64(db) != total_before) changed += sqlite3_changes64(db);
  }
  if (next_value != values.size()) throw SqlError(count_mismatch(next_value, values.size(), true));
  savepoint.release();
  if (rows) return out;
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

Json SqlService::call(std::string_view op, const shell::Payload& args, const std::optional<fs::path>& data_dir) {
  using shell::read_command_arg;
  if (shut_down_.load()) throw SqlError("the SQL plugin has shut down");
  if (op == "load") return load(read_command_arg<std::string>(args, op, "db"), data_dir);
  if (op == "select" || op == "execute") {
    auto db = read_command_arg<std::string>(args, op, "db");
    auto query = read_command_arg<std::string>(args, op, "query");
    auto values = read_command_arg<shell::JsonArray>(args, op, "values");
    return run_statement(db, query, values.value, op == "select", op == "select" ? row_shape(args) : RowShape::Objects);
  }
  if (op == "close") return close(read_command_arg<std::optional<std::string>>(args, op, "db"));
  throw SqlError("unknown operation " + std::string(op));
}

std::string SqlService::call_envelope(std::string_view op, const shell::Payload& args,
                                      const std::optional<fs::path>& data_dir) {
  try {
    return shell::ok_envelope(call(op, args, data_dir));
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
  {
    // Loads of one process create a missing file once; the first one in sets it to WAL.
    std::lock_guard lock(create_mutex_);
    if (!fs::exists(file, ec)) create_database_file(file, settings_.connection);
  }

  auto pool = Pool::create(file, settings_);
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

Json SqlService::run_statement(const std::string& db, const std::string& query, const Json& values, bool rows,
                               RowShape shape) {
  std::shared_lock lock(databases_mutex_);
  auto it = open_.find(db);
  if (it == open_.end()) throw SqlError("database " + db + " not loaded");
  Lease conn = it->second->acquire();
  return run_query(*conn, query, values, rows, shape);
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
