/*
 * Applies a list of schema migrations to one SQLite connection and records each applied one in a
 * bookkeeping table. run_migrations keeps only the up migrations, sorts them by version (equal
 * versions stay in list order) and creates the table if it is absent. It refuses when a recorded
 * version is no longer in the list or when its stored SHA-384 differs from the script's. It then
 * hands each unrecorded migration to apply, in ascending order. apply runs one script and its
 * bookkeeping row in a single transaction and afterwards stores the elapsed time. A DatabaseError
 * that leaves run_migrations is rethrown as a SqlError prefixed "while executing migrations".
 */
#include "sql/migrate.hpp"

#include <openssl/sha.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "sql/errors.hpp"

namespace sql {

namespace {

using Digest = std::array<unsigned char, SHA384_DIGEST_LENGTH>;

// The digest covers the script's exact bytes, so any change to line ends or whitespace produces a
// different digest and is refused as a modification.
Digest checksum(std::string_view text) {
  Digest d{};
  SHA384(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d.data());
  return d;
}

SqlError migrations_failure(const DatabaseError& e) {
  // The database's own message stays as the tail of the text, after the prefix.
  return SqlError("while executing migrations: " + std::string(e.what()));
}

void exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) throw last_error(db);
}

// A one-off statement; the runner's statements are not worth a cache slot.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
      // The destructor does not run when the constructor throws, so the statement is finalized
      // here; sqlite3_finalize accepts a null pointer when prepare produced no statement.
      sqlite3_finalize(stmt_);
      throw last_error(db);
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }
  // SQLITE_ROW or SQLITE_DONE; anything else throws.
  int step() {
    int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw last_error(db_);
    return rc;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

const std::string kTable(kMigrationsTable);

// The result is ignored: this runs only on paths that are already throwing, so a failed rollback
// cannot replace the error being reported.
void rollback(sqlite3* db) { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }

void apply(sqlite3* db, const SchemaMigration& m, const Digest& sum) {
  // The script and its bookkeeping row commit together or not at all.
  exec(db, "BEGIN");
  const auto started = std::chrono::steady_clock::now();
  if (sqlite3_exec(db, m.sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    const DatabaseError err = last_error(db);  // read before the rollback replaces it
    rollback(db);
    // This is a SqlError, not a DatabaseError, so run_migrations passes it through without adding
    // its own prefix. For example, a failing version 3 reads "while executing migration 3: error
    // returned from database: …".
    throw SqlError("while executing migration " + std::to_string(m.version) + ": " + err.what());
  }
  try {
    // -1 until the migration is committed, then the elapsed time, so that a row left at -1 shows
    // a run that never got that far.
    Statement insert(db, "INSERT INTO " + kTable +
                             " (version, description, success, checksum, execution_time) VALUES (?, ?, TRUE, ?, -1)");
    sqlite3_bind_int64(insert.get(), 1, m.version);
    sqlite3_bind_text(insert.get(), 2, m.description.data(), static_cast<int>(m.description.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert.get(), 3, sum.data(), static_cast<int>(sum.size()), SQLITE_TRANSIENT);
    insert.step();
    exec(db, "COMMIT");
  } catch (const DatabaseError&) {
    // A failed insert or COMMIT is rolled back so the connection is not left inside a transaction.
    // The error is rethrown for run_migrations to prefix.
    rollback(db);
    throw;
  }
  // The elapsed time in nanoseconds covers BEGIN through COMMIT.
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
  // This runs after the commit. If it fails, the migration stays applied with execution_time -1,
  // and the DatabaseError reaches run_migrations.
  Statement update(db, "UPDATE " + kTable + " SET execution_time = ? WHERE version = ?");
  sqlite3_bind_int64(update.get(), 1, static_cast<std::int64_t>(elapsed));
  sqlite3_bind_int64(update.get(), 2, m.version);
  update.step();
}

}  // namespace

void run_migrations(Connection& conn, const std::vector<SchemaMigration>& migrations) {
  sqlite3* db = conn.handle();
  std::vector<const SchemaMigration*> ups;
  for (const auto& m : migrations) {
    if (m.kind == MigrationKind::Up) ups.push_back(&m);
  }
  std::stable_sort(ups.begin(), ups.end(), [](auto* a, auto* b) { return a->version < b->version; });

  try {
    exec(db, "CREATE TABLE IF NOT EXISTS " + kTable +
                 " (\n    version BIGINT PRIMARY KEY,\n    description TEXT NOT NULL,\n"
                 "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n    success BOOLEAN NOT NULL,\n"
                 "    checksum BLOB NOT NULL,\n    execution_time BIGINT NOT NULL\n)");
    {
      Statement dirty(db, "SELECT version FROM " + kTable + " WHERE success = false ORDER BY version LIMIT 1");
      if (dirty.step() == SQLITE_ROW) {
        throw SqlError("migration " + std::to_string(sqlite3_column_int64(dirty.get(), 0)) +
                       " is partially applied; fix and remove its row from the " + kTable + " table");
      }
    }
    std::map<std::int64_t, std::string> applied;
    {
      Statement rows(db, "SELECT version, checksum FROM " + kTable + " ORDER BY version");
      while (rows.step() == SQLITE_ROW) {
        // A zero-length blob comes back as a null pointer and becomes an empty string, which never
        // equals a digest.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(rows.get(), 1));
        applied.emplace(sqlite3_column_int64(rows.get(), 0),
                        std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 1))));
      }
    }
    // Every recorded version must still be listed. For example, rows 1 and 2 with a list holding
    // only 1 refuse naming 2, before anything is applied.
    for (const auto& [version, sum] : applied) {
      bool known = std::any_of(ups.begin(), ups.end(), [v = version](auto* m) { return m->version == v; });
      if (!known) {
        throw SqlError("migration " + std::to_string(version) +
                       " was previously applied but is missing in the resolved migrations");
      }
    }
    for (const SchemaMigration* m : ups) {
      const Digest sum = checksum(m->sql);
      // A version that is already recorded is only verified, never rerun.
      if (auto it = applied.find(m->version); it != applied.end()) {
        if (it->second != std::string_view(reinterpret_cast<const char*>(sum.data()), sum.size())) {
          throw SqlError("migration " + std::to_string(m->version) + " was previously applied but has been modified");
        }
        continue;
      }
      // A throw stops the loop, so versions after a failed one are not applied.
      apply(db, *m, sum);
    }
  } catch (const DatabaseError& e) {
    throw migrations_failure(e);
  }
}

}  // namespace sql
