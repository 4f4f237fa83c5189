/*
 * Wraps one SQLite connection with the guards its users rely on: an authorizer that keeps
 * statements on their own file and flags changes to connection state, busy and progress handlers
 * that both honour interrupt(), a write gate through which writers take turns, and an LRU cache of
 * prepared statements. A query is first probed with writes_any and then prepared through
 * prepare_cached. Both set preparing_, so the authorizer can tell a page's own statement from the
 * work SQLite does internally while one runs. The destructor finalizes every statement before
 * closing, then leaves the write gate.
 */
#include "sql/connection.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include "sql/errors.hpp"

namespace sql {

DatabaseError::DatabaseError(int code, std::string message)
    : SqlError("error returned from database: (code: " + std::to_string(code) + ") " + message),
      code_(code),
      message_(std::move(message)) {}

DatabaseError last_error(sqlite3* db) {
  // A null handle means no connection exists to ask, so out-of-memory is reported.
  if (!db) return DatabaseError(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM));
  return DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

namespace {

// Opens with the given flags; on failure closes the half-open handle and throws.
sqlite3* open_handle(const std::filesystem::path& file, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A handle's message is more specific than the generic text of rc; the handle is closed either
    // way.
    DatabaseError err = db ? last_error(db) : DatabaseError(rc, sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    throw err;
  }
  // With extended codes on, errors such as a busy snapshot are told apart from plain SQLITE_BUSY.
  sqlite3_extended_result_codes(db, 1);
  return db;
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw last_error(db);
}

// Pragmas that take an argument only to read: they leave the connection as it was.
bool reads_only(const char* pragma) {
  static const char* const kReading[] = {"table_info",      "table_xinfo", "table_list",       "index_info",
                                         "index_xinfo",     "index_list",  "foreign_key_list", "foreign_key_check",
                                         "integrity_check", "quick_check"};
  for (const char* p : kReading)
    if (sqlite3_stricmp(pragma, p) == 0) return true;
  return false;
}

constexpr const char* kAttachRefused =
    "not authorized: ATTACH is refused, statements reach only their own database file";
constexpr const char* kDetachRefused = "not authorized: DETACH is refused";
constexpr const char* kVacuumIntoRefused =
    "not authorized: VACUUM INTO is refused, statements reach only their own database file";
constexpr const char* kExtensionRefused = "not authorized: loading extensions is refused";

constexpr int kProgressSteps = 4096;

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::filesystem::path& file, const ConnectionSettings& settings) {
  // No per-connection mutex: one thread uses it at a time, and sqlite3_interrupt is the call made
  // from other threads.
  sqlite3* db = open_handle(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  try {
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Foreign keys are a per-connection setting that is off by default; any failure closes the
    // handle before rethrowing.
    exec(db, "PRAGMA foreign_keys = ON");
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  return std::unique_ptr<Connection>(new Connection(db, settings));
}

Connection::Connection(sqlite3* db, ConnectionSettings settings)
    : db_(db), settings_(std::move(settings)), created_(Clock::now()), last_used_(created_) {
  sqlite3_busy_handler(db_, &Connection::on_busy, this);
  sqlite3_set_authorizer(db_, &Connection::authorize, this);
  // sqlite3_interrupt misses a statement that starts just after it when none was running; the
  // flag, looked at every few thousand steps of every statement, does not.
  sqlite3_progress_handler(db_, kProgressSteps, &Connection::on_progress, this);
}

// A nonzero return aborts the running statement with SQLITE_INTERRUPT.
int Connection::on_progress(void* self) { return static_cast<Connection*>(self)->interrupted_.load() ? 1 : 0; }

int Connection::authorize(void* self, int action, const char* arg1, const char* arg2, const char*, const char*) {
  auto* c = static_cast<Connection*>(self);
  switch (action) {
    case SQLITE_ATTACH:
      // VACUUM, while it runs, attaches a temporary database of its own (an empty name); VACUUM
      // INTO attaches the file it writes. A page's own ATTACH is seen while it is prepared.
      if (!c->preparing_ && arg1 && !*arg1) {
        c->changed_ = true;
        return SQLITE_OK;
      }
      // Any other ATTACH is refused; outside preparation it can only be VACUUM INTO's target,
      // hence the two messages.
      c->refused_ = c->preparing_ ? kAttachRefused : kVacuumIntoRefused;
      return SQLITE_DENY;
    case SQLITE_DETACH:
      // Outside preparation this is SQLite detaching VACUUM's own database, so only a page's
      // DETACH is refused.
      if (!c->preparing_) return SQLITE_OK;
      c->refused_ = kDetachRefused;
      return SQLITE_DENY;
    case SQLITE_FUNCTION:
      // For functions arg2 is the name, so load_extension is refused by name.
      if (arg2 && sqlite3_stricmp(arg2, "load_extension") == 0) {
        c->refused_ = kExtensionRefused;
        return SQLITE_DENY;
      }
      return SQLITE_OK;
    case SQLITE_PRAGMA:
      if (arg2 && !reads_only(arg1 ? arg1 : "")) c->changed_ = true;
      return SQLITE_OK;
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TEMP_TRIGGER: c->changed_ = true; return SQLITE_OK;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      // Noted only during prepare_cached or writes_any, which save, reset or restore the flag
      // around their own prepares.
      if (c->preparing_) c->transaction_control_ = true;
      return SQLITE_OK;
    default: return SQLITE_OK;
  }
}

// The busy timeout, waited in short steps so that an interrupt ends the wait too.
int Connection::on_busy(void* self, int count) {
  auto* c = static_cast<Connection*>(self);
  const auto now = Clock::now();
  // count 0 is the first call of a new wait, which starts its clock; returning 0 gives up with
  // SQLITE_BUSY.
  if (count == 0) c->busy_since_ = now;
  if (c->interrupted_.load()) return 0;
  const auto left =
      c->settings_.busy_timeout - std::chrono::duration_cast<std::chrono::milliseconds>(now - c->busy_since_);
  if (left <= std::chrono::milliseconds::zero()) return 0;
  static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
  // With the default 5000 ms timeout the sleeps run 1, 2, 5, 10 … 50 ms over the first eleven
  // calls, then 100 ms each, the last one clipped so the wait ends at the deadline.
  const int step = count < static_cast<int>(std::size(kSteps)) ? kSteps[count] : 100;
  std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(left, std::chrono::milliseconds(step)));
  return 1;
}

void Connection::interrupt() {
  interrupted_.store(true);
  // The flag catches statements started later, sqlite3_interrupt stops the one running, and the
  // gate wake ends a wait for the write turn.
  sqlite3_interrupt(db_);
  if (settings_.write_gate) settings_.write_gate->wake();
}

Connection::~Connection() {
  // index_ keys are views into lru_'s strings, so the index is emptied before the list.
  index_.clear();
  for (auto& c : lru_) sqlite3_finalize(c.prepared.stmt);
  lru_.clear();
  sqlite3_finalize(ping_);
  sqlite3_close_v2(db_);
  // Closed first: the next writer must not meet this connection's lock.
  end_write_turn();
}

void Connection::take_write_turn() {
  // A turn already held returns at once; without a gate, writers do not queue.
  if (write_turn_ || !settings_.write_gate) return;
  if (interrupted_.load()) throw DatabaseError(SQLITE_INTERRUPT, sqlite3_errstr(SQLITE_INTERRUPT));
  if (!settings_.write_gate->enter(Clock::now() + settings_.write_wait, interrupted_)) {
    // enter fails both on timeout and on interrupt, and the flag tells which: after write_wait
    // runs out the error is SQLITE_BUSY.
    const int code = interrupted_.load() ? SQLITE_INTERRUPT : SQLITE_BUSY;
    throw DatabaseError(code, sqlite3_errstr(code));
  }
  write_turn_ = true;
}

void Connection::end_write_turn() {
  // exchange makes the turn end only once, so a repeated call, such as the destructor's, does
  // nothing.
  if (!std::exchange(write_turn_, false)) return;
  settings_.write_gate->leave();
}

bool Connection::writes_any(std::string_view sql) {
  // Prepared only to ask: the authorizer sees each statement again when it is prepared to run.
  const char* const refused = refused_;
  // Saved and restored, so a probe leaves the state of the statement being run as it was.
  const bool transaction_control = transaction_control_;
  preparing_ = true;
  bool writes = false;
  const char* at = sql.data();
  const char* const end = at + sql.size();
  while (at < end && !writes) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // A statement that fails to prepare counts as writing, as does one that is not read-only; the
    // loop stops at the first writer.
    if (sqlite3_prepare_v3(db_, at, static_cast<int>(end - at), 0, &stmt, &tail) != SQLITE_OK ||
        (stmt && !sqlite3_stmt_readonly(stmt))) {
      writes = true;
    }
    sqlite3_finalize(stmt);
    // A tail that does not advance ends the loop instead of spinning on the same text.
    if (!tail || tail <= at) break;
    at = tail;
  }
  preparing_ = false;
  refused_ = refused;
  transaction_control_ = transaction_control;
  return writes;
}

DatabaseError Connection::error() {
  // A refusal fails the statement it was made for, whichever code SQLite then gives.
  if (const char* reason = std::exchange(refused_, nullptr))
    return DatabaseError(sqlite3_extended_errcode(db_), reason);
  return last_error(db_);
}

Prepared Connection::prepare_cached(std::string_view sql) {
  if (auto it = index_.find(sql); it != index_.end()) {
    // A hit moves the entry to the front, keeping the least recently used one at the back.
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->prepared;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  preparing_ = true;
  transaction_control_ = false;
  // Cleared so that what the authorizer records belongs to this statement alone.
  refused_ = nullptr;
  const int rc =
      sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  preparing_ = false;
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    throw error();
  }
  // consumed is the tail's offset: for "SELECT 1; SELECT 2" it is 9, where the second statement
  // starts.
  Prepared prepared{stmt, tail ? static_cast<std::size_t>(tail - sql.data()) : sql.size(), transaction_control_};
  // Text of only blanks or comments yields no statement, and nothing is cached for it.
  if (!stmt) return prepared;
  // A cache size of 0 still keeps one statement; when the cache is full, the least recently used
  // one is evicted and finalized.
  if (lru_.size() >= std::max<std::size_t>(1, settings_.statement_cache)) {
    index_.erase(lru_.back().sql);
    sqlite3_finalize(lru_.back().prepared.stmt);
    lru_.pop_back();
  }
  lru_.push_front(Cached{std::string(sql), prepared});
  // The key views the node's own string, which stays in place in the list for as long as the node
  // lives.
  index_.emplace(lru_.front().sql, lru_.begin());
  return prepared;
}

bool Connection::ping() {
  // The ping statement is prepared on first use and then reused; a failed prepare means the
  // connection cannot serve.
  if (!ping_ && sqlite3_prepare_v3(db_, "SELECT 1", -1, SQLITE_PREPARE_PERSISTENT, &ping_, nullptr) != SQLITE_OK) {
    return false;
  }
  int rc = sqlite3_step(ping_);
  // Reset right away, so the statement holds no read open between pings.
  sqlite3_reset(ping_);
  return rc == SQLITE_ROW;
}

void Connection::rollback_if_in_transaction() {
  // Autocommit off means a transaction is open; the result of the rollback is not checked.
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
  // WAL mode is stored in the database file, so later connections find it already set.
  int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    DatabaseError err = last_error(db);
    sqlite3_close_v2(db);
    throw err;
  }
  sqlite3_close_v2(db);
}

}  // namespace sql
