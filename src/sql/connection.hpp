#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

struct ConnectionSettings {
  std::chrono::milliseconds busy_timeout{5000};
  std::size_t statement_cache = 100;
};

// One SQLite connection with its prepared-statement cache. Used by one thread at a time.
class Connection {
 public:
  using Clock = std::chrono::steady_clock;

  // Opens an existing file read-write with foreign keys on and the busy timeout set.
  // Throws DatabaseError when SQLite cannot open it.
  static std::unique_ptr<Connection> open(const std::filesystem::path& file, const ConnectionSettings& settings);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return db_; }

  // Prepares the first statement of `sql`, reusing the cached one for the same text. Sets
  // `consumed` to the bytes of `sql` that statement took. Answers nullptr when only blanks or
  // comments are left. The statement comes reset and without bindings; the caller resets it
  // again when done (StatementUse does). Throws DatabaseError.
  sqlite3_stmt* prepare_cached(std::string_view sql, std::size_t& consumed);

  // Runs a trivial statement; false when the connection can no longer serve.
  bool ping();

  // Ends a transaction a statement left open, so the next borrower starts clean.
  void rollback_if_in_transaction();

  Clock::time_point created() const { return created_; }
  Clock::time_point last_used() const { return last_used_; }
  void touch() { last_used_ = Clock::now(); }
  std::size_t cached_statements() const { return lru_.size(); }

 private:
  Connection(sqlite3* db, const ConnectionSettings& settings);

  struct Cached {
    std::string sql;
    sqlite3_stmt* stmt;
    std::size_t consumed;
  };
  sqlite3* db_;
  ConnectionSettings settings_;
  std::list<Cached> lru_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Cached>::iterator> index_;
  sqlite3_stmt* ping_ = nullptr;
  Clock::time_point created_;
  Clock::time_point last_used_;
};

// Resets a statement and clears its bindings when the scope ends, whatever happened.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse();
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// Creates a missing database file in WAL mode (one connection, closed again).
void create_database_file(const std::filesystem::path& file, const ConnectionSettings& settings);

}  // namespace sql
