#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sql/errors.hpp"
#include "sql/write_gate.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

struct ConnectionSettings {
  std::chrono::milliseconds busy_timeout{5000};
  std::size_t statement_cache = 100;
  // Shared by every connection of this process on the same file; none: writers do not queue.
  std::shared_ptr<WriteGate> write_gate;
  // How long a writer waits for its turn behind the others before it gives up as busy.
  std::chrono::milliseconds write_wait{30'000};
};

// One statement prepared from the front of a query text.
struct Prepared {
  sqlite3_stmt* stmt = nullptr;      // nullptr when only blanks or comments were left
  std::size_t consumed = 0;          // the bytes of the text the statement took
  bool transaction_control = false;  // BEGIN, COMMIT, ROLLBACK, END, SAVEPOINT or RELEASE
};

// One SQLite connection with its prepared-statement cache. Used by one thread at a time, except
// interrupt(), which any thread may call while the connection is open.
//
// Its authorizer keeps every statement on the connection's own file: ATTACH, DETACH, VACUUM
// INTO and extension loading are refused. A statement that changes the connection's own state
// (a pragma set, a temporary table, view, index or trigger) marks it changed(): it is then closed
// instead of being lent again.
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

  // Prepares the first statement of `sql`, reusing the cached one for the same text. The
  // statement comes reset and without bindings; the caller resets it again when done
  // (StatementUse does). Throws DatabaseError.
  Prepared prepare_cached(std::string_view sql);

  // The connection's latest failure; a refusal of the authorizer carries its reason.
  DatabaseError error();

  // Whether any statement of `sql` would write, asked before the first one runs (one that does
  // not prepare yet, since it may need what an earlier one makes, counts as writing).
  bool writes_any(std::string_view sql);

  // Waits for this connection's turn among the file's writers, once per lease (the pool ends
  // the turn when the connection comes back). Throws DatabaseError (busy) when the wait is too
  // long, or when the connection is interrupted meanwhile.
  void take_write_turn();
  void end_write_turn();

  // Ends what the connection runs now and every later statement, waits on a lock included.
  void interrupt();
  bool changed() const { return changed_; }

  // Runs a trivial statement; false when the connection can no longer serve.
  bool ping();

  // Ends a transaction a statement left open, so the next borrower starts clean.
  void rollback_if_in_transaction();

  Clock::time_point created() const { return created_; }
  Clock::time_point last_used() const { return last_used_; }
  void touch() { last_used_ = Clock::now(); }
  std::size_t cached_statements() const { return lru_.size(); }

 private:
  Connection(sqlite3* db, ConnectionSettings settings);
  static int authorize(void* self, int action, const char* arg1, const char* arg2, const char* db, const char* trigger);
  static int on_busy(void* self, int count);
  static int on_progress(void* self);

  struct Cached {
    std::string sql;
    Prepared prepared;
  };
  sqlite3* db_;
  ConnectionSettings settings_;
  std::list<Cached> lru_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Cached>::iterator> index_;
  sqlite3_stmt* ping_ = nullptr;
  Clock::time_point created_;
  Clock::time_point last_used_;
  Clock::time_point busy_since_;
  std::atomic<bool> interrupted_{false};
  bool preparing_ = false;            // inside our own prepare: the authorizer sees a page's statement
  bool transaction_control_ = false;  // what the authorizer saw of the statement being prepared
  bool changed_ = false;
  bool write_turn_ = false;
  const char* refused_ = nullptr;  // why the authorizer refused the latest statement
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
