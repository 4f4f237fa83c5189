#include "sql/statement_runner.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "sql/errors.hpp"

namespace sql {

using shell::Json;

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

}  // namespace

Json run_statements(Connection& conn, const std::string& query, const Json& values, RowSink* rows, RowShape shape) {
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
    if (rows) rows->start_statement(stmt, shape);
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

}  // namespace sql
