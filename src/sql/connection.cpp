#include "sql/connection.hpp"

#include <sqlite3.h>

#include <algorithm>

#include "sql/errors.hpp"

namespace sql {

DatabaseError::DatabaseError(int code, std::string message)
    : SqlError("error returned from database: (code: " + std::to_string(code) + ") " + message),
      code_(code),
      message_(std::move(message)) {}

DatabaseError last_error(sqlite3* db) {
  if (!db) return DatabaseError(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM));
  return DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

namespace {

// Opens with the given flags; on failure closes the half-open handle and throws.
sqlite3* open_handle(const std::filesystem::path& file, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    DatabaseError err = db ? last_error(db) : DatabaseError(rc, sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    throw err;
  }
  sqlite3_extended_result_codes(db, 1);
  return db;
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw last_error(db);
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::filesystem::path& file, const ConnectionSettings& settings) {
  sqlite3* db = open_handle(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  try {
    sqlite3_busy_timeout(db, static_cast<int>(settings.busy_timeout.count()));
    exec(db, "PRAGMA foreign_keys = ON");
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  return std::unique_ptr<Connection>(new Connection(db, settings));
}

Connection::Connection(sqlite3* db, const ConnectionSettings& settings)
    : db_(db), settings_(settings), created_(Clock::now()), last_used_(created_) {}

Connection::~Connection() {
  index_.clear();
  for (auto& c : lru_) sqlite3_finalize(c.stmt);
  lru_.clear();
  sqlite3_finalize(ping_);
  sqlite3_close_v2(db_);
}

sqlite3_stmt* Connection::prepare_cached(std::string_view sql, std::size_t& consumed) {
  if (auto it = index_.find(sql); it != index_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second);
    consumed = it->second->consumed;
    return it->second->stmt;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    throw last_error(db_);
  }
  consumed = tail ? static_cast<std::size_t>(tail - sql.data()) : sql.size();
  if (!stmt) return nullptr;
  if (lru_.size() >= std::max<std::size_t>(1, settings_.statement_cache)) {
    index_.erase(lru_.back().sql);
    sqlite3_finalize(lru_.back().stmt);
    lru_.pop_back();
  }
  lru_.push_front(Cached{std::string(sql), stmt, consumed});
  index_.emplace(lru_.front().sql, lru_.begin());
  return stmt;
}

bool Connection::ping() {
  if (!ping_ && sqlite3_prepare_v3(db_, "SELECT 1", -1, SQLITE_PREPARE_PERSISTENT, &ping_, nullptr) != SQLITE_OK) {
    return false;
  }
  int rc = sqlite3_step(ping_);
  sqlite3_reset(ping_);
  return rc == SQLITE_ROW;
}

void Connection::rollback_if_in_transaction() {
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

StatementUse::~StatementUse() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void create_database_file(const std::filesystem::path& file, const ConnectionSettings& settings) {
  sqlite3* db = open_handle(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  // Switching to WAL needs the file to itself for a moment; other openers may be in it.
  sqlite3_busy_timeout(db, static_cast<int>(settings.busy_timeout.count()));
  int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    DatabaseError err = last_error(db);
    sqlite3_close_v2(db);
    throw err;
  }
  sqlite3_close_v2(db);
}

}  // namespace sql
