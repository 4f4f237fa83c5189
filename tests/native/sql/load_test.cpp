/*
 * Drives the SQL plugin's load operation end to end through SqlPluginTest, then opens the database
 * file with RawDb to check what the load left on disk. Each test starts a plugin with the host
 * migration registered for "sqlite:plexad.db", calls operations that wait for their reply
 * envelopes, and compares the bookkeeping table, the schema and the error texts. A restart is
 * stop() followed by start(), optionally with an altered migration list. A parameterised suite
 * prepares damaged files before the first load and checks that each refusal leaves the file
 * exactly as it was.
 */
#include <openssl/evp.h>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "sql/migrate.hpp"
#include "sql_fixture.hpp"

namespace sqltest {
namespace {

// Returns the raw SHA-384 digest bytes, not hex, so it can be compared with the checksum blob read
// straight from the bookkeeping table.
std::string sha384(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha384(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), len);
}

// Held as std::string so every query below can append the bookkeeping table name with operator+.
const std::string kTable(sql::kMigrationsTable);

// Lists every table name in alphabetical order joined by commas, giving one string to compare;
// with no tables group_concat yields NULL, which scalar reports as "<null>".
std::string tables(RawDb& db) {
  return db.scalar(
      "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)");
}

using LoadTest = SqlPluginTest;

TEST_F(LoadTest, FirstStartCreatesFolderAndWalFileAndAppliesTheMigration) {
  ASSERT_FALSE(fs::exists(folder()));
  Answer a = load();
  ASSERT_TRUE(a.ok) << a.error;
  // A successful load answers with the connection string it loaded.
  EXPECT_EQ(a.value, "sqlite:plexad.db");
  ASSERT_TRUE(fs::exists(db_file()));

  RawDb db(db_file());
  EXPECT_EQ(db.scalar("PRAGMA journal_mode"), "wal");
  // sqlite_sequence is created by SQLite itself once a table uses AUTOINCREMENT, so it appears
  // beside the migrated tables and the bookkeeping table.
  EXPECT_EQ(tables(db), "_schema_migrations,games,players,rosters,scores,sqlite_sequence");
  EXPECT_EQ(db.scalar("SELECT count(*) FROM " + kTable), "1");
  // One row for version 1: success stored as 1, and a 48-byte checksum (the SHA-384 length) stored
  // with blob type rather than text.
  EXPECT_EQ(db.scalar("SELECT version || '|' || description || '|' || success || '|' || length(checksum) || '|' || "
                      "typeof(checksum) FROM " +
                      kTable),
            "1|Create tables|1|48|blob");
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(), ("SELECT checksum, execution_time, installed_on FROM " + kTable).c_str(), -1,
                               &s, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  // The blob is copied with its byte count because the digest can contain NUL bytes that a C
  // string would cut short.
  std::string stored(static_cast<const char*>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
  EXPECT_EQ(stored, sha384(sql::kCreateTablesSql));
  EXPECT_GT(sqlite3_column_int64(s, 1), 0) << "execution_time is the elapsed nanoseconds, not -1";
  // The install time is checked to be stored as text, not as a number.
  EXPECT_EQ(sqlite3_column_type(s, 2), SQLITE_TEXT);
  sqlite3_finalize(s);
}

TEST_F(LoadTest, SecondStartChangesNothing) {
  ASSERT_TRUE(load().ok);
  ASSERT_TRUE(execute("INSERT INTO games (snowflake, name) VALUES (?, ?)", {"1", "Pinball"}).ok);
  // The install time, duration and hex checksum of the only bookkeeping row are joined into one
  // fingerprint; an unchanged fingerprint after the restart shows the row was not rewritten.
  std::string before;
  {
    RawDb db(db_file());
    before = db.scalar("SELECT quote(installed_on) || execution_time || hex(checksum) FROM " + kTable);
  }
  // stop() then start() builds a new plugin on the same data folder, as a new process would.
  stop();
  start();
  Answer a = load();
  ASSERT_TRUE(a.ok) << a.error;
  // The row inserted before the restart must still be readable, so the second load neither
  // recreated the tables nor reapplied the script.
  Answer rows = select("SELECT name FROM games");
  ASSERT_TRUE(rows.ok) << rows.error;
  EXPECT_EQ(rows.value, Json::parse(R"([{"name":"Pinball"}])"));
  RawDb db(db_file());
  EXPECT_EQ(db.scalar("SELECT count(*) FROM " + kTable), "1");
  EXPECT_EQ(db.scalar("SELECT quote(installed_on) || execution_time || hex(checksum) FROM " + kTable), before);
}

// Returns the host migrations with each CR LF in the first script turned into LF; the script's 44
// CR LF line ends take it from 1311 to 1267 bytes, so its SHA-384 no longer matches the stored
// checksum.
std::vector<sql::SchemaMigration> lf_migrations() {
  auto list = sql::host_migrations();
  std::string& text = list[0].sql;
  // Erasing one byte at p removes the CR and keeps the LF, and each search restarts from the
  // beginning until no pair remains.
  for (std::size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
  return list;
}

TEST_F(LoadTest, OneByteChangedScriptIsRefusedOnAnExistingFileOnly) {
  ASSERT_TRUE(load().ok);
  stop();

  // The plugin now carries the changed script while the file still records the checksum of the
  // original.
  start(lf_migrations());
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A failed migration stays registered, so a later load of the process refuses as well.
    Answer a = load();
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, "migration 1 was previously applied but has been modified");
  }
  // After a refused load the database is not registered for statements, so even a trivial select
  // is refused.
  EXPECT_EQ(select("SELECT 1").error, "database sqlite:plexad.db not loaded");
  stop();

  // The same changed text on a new file is simply applied.
  fs::remove(db_file());
  fs::remove(db_file("plexad.db-wal"));
  fs::remove(db_file("plexad.db-shm"));
  start(lf_migrations());
  Answer fresh = load();
  ASSERT_TRUE(fresh.ok) << fresh.error;
  RawDb db(db_file());
  // The new file records a checksum of the changed text; length 48 shows a full digest was stored.
  EXPECT_EQ(db.scalar("SELECT length(checksum) FROM " + kTable), "48");
}

// One damaged-file scenario: a name used for the test instance, SQL that prepares the file, and
// the exact error the load must return.
struct BrokenFile {
  const char* name;
  const char* setup;  // run on a new file before the load
  const char* error;
};
// Test logs name the case instead of dumping its bytes.
void PrintTo(const BrokenFile& c, std::ostream* os) { *os << c.name; }

// The bookkeeping table as the runner creates it.
constexpr const char* kBookkeeping =
    "CREATE TABLE IF NOT EXISTS $T (version BIGINT PRIMARY KEY, description TEXT NOT NULL, installed_on TIMESTAMP NOT NULL "
    "DEFAULT CURRENT_TIMESTAMP, success BOOLEAN NOT NULL, checksum BLOB NOT NULL, execution_time BIGINT NOT NULL);";

// Fixture for the damaged-file scenarios; each instance gets a fresh data folder and plugin from
// SqlPluginTest.
class RefusedLoadTest : public SqlPluginTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(RefusedLoadTest, RefusesAndLeavesTheFileAsItWas) {
  // The folder is created by hand because the file must exist and be prepared before the plugin's
  // first load.
  fs::create_directories(folder());
  std::string setup = GetParam().setup;
  // $B is expanded first and at most once; the bookkeeping SQL itself contains $T, which the
  // following loop then replaces together with every other $T.
  if (auto p = setup.find("$B"); p != std::string::npos) setup.replace(p, 2, kBookkeeping);
  for (std::size_t p; (p = setup.find("$T")) != std::string::npos;) setup.replace(p, 2, kTable);
  std::string before;
  {
    RawDb db(db_file());
    // RawDb leaves scope after the snapshot, so its connection is closed before the plugin opens
    // the file.
    db.exec(setup);
    // The snapshot is the names of all schema objects plus the bookkeeping row count; equality
    // after the refused load means no table, index or row was added or removed.
    before =
        db.scalar("SELECT group_concat(name) FROM sqlite_master") + "/" + db.scalar("SELECT count(*) FROM " + kTable);
  }
  Answer a = load();
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, GetParam().error);
  EXPECT_EQ(select("SELECT 1").error, "database sqlite:plexad.db not loaded");
  RawDb db(db_file());
  EXPECT_EQ(
      db.scalar("SELECT group_concat(name) FROM sqlite_master") + "/" + db.scalar("SELECT count(*) FROM " + kTable),
      before);
}

// Cases cover tables already present without a bookkeeping row, a partial table set whose failed
// migration must not leave new tables behind, a row for a version the plugin does not know, a row
// marked unsuccessful, a row whose checksum differs, and a bookkeeping table missing the expected
// columns; the lambda makes each case name the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, RefusedLoadTest,
    ::testing::Values(
        BrokenFile{
            "TablesWithoutBookkeepingRow",
            "CREATE TABLE games (id);CREATE TABLE players (id);CREATE TABLE rosters (id);CREATE TABLE scores (id);"
            "$B",
            "while executing migration 1: error returned from database: (code: 1) table `scores` already exists"},
        BrokenFile{
            "OnlyScoresExists_TheOtherTablesAreRolledBack",
            "CREATE TABLE scores (id);"
            "$B",
            "while executing migration 1: error returned from database: (code: 1) table `scores` already exists"},
        BrokenFile{"RowOfAnUnknownVersion", "$BINSERT INTO $T VALUES (2, 'Later', CURRENT_TIMESTAMP, TRUE, x'00', 5);",
                   "migration 2 was previously applied but is missing in the resolved migrations"},
        BrokenFile{"RowMarkedUnsuccessful",
                   "$BINSERT INTO $T VALUES (1, 'Create tables', CURRENT_TIMESTAMP, FALSE, x'00', -1);",
                   "migration 1 is partially applied; fix and remove its row from the _schema_migrations table"},
        BrokenFile{"RowWithAnotherChecksum",
                   "$BINSERT INTO $T VALUES (1, 'Create tables', CURRENT_TIMESTAMP, TRUE, x'00', 5);",
                   "migration 1 was previously applied but has been modified"},
        BrokenFile{"UnreadableBookkeepingTable", "CREATE TABLE $T (version TEXT);",
                   "while executing migrations: error returned from database: (code: 1) no such column: success"}),
    [](const auto& info) { return std::string(info.param.name); });

// Six loads race on one fresh file; each must wait until the single migration has committed before
// it answers.
TEST_F(LoadTest, ConcurrentLoadsMigrateOnceAndNoneAnswersEarly) {
  constexpr int kLoads = 6;
  std::mutex m;
  std::vector<Answer> answers;
  std::vector<std::string> seen_at_answer;  // the bookkeeping row as each answer went out
  std::promise<void> all;
  for (int i = 0; i < kLoads; ++i) {
    call_async("load", {{"db", "sqlite:plexad.db"}}, [&](const std::string& env) {
      // Runs on the worker thread as the answer is delivered, so this read-only peek shows what
      // was committed at that moment.
      RawDb db(db_file(), SQLITE_OPEN_READONLY);
      std::string row = db.scalar("SELECT success || '/' || (execution_time > 0) FROM " + kTable);
      bool last = false;
      {
        std::lock_guard lock(m);
        answers.push_back(parse_envelope(env));
        seen_at_answer.push_back(row);
        // Answers are recorded in arrival order, so index i need not match the i-th call.
        last = answers.size() == kLoads;
      }
      // Outside the lock: once told, the test returns and its mutex is gone.
      if (last) all.set_value();
    });
  }
  // Waits at most 60 seconds for all six answers; the vectors are then read without the lock,
  // since every callback pushed before the last one signalled.
  ASSERT_EQ(all.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  for (int i = 0; i < kLoads; ++i) {
    EXPECT_TRUE(answers[i].ok) << answers[i].error;
    EXPECT_EQ(answers[i].value, "sqlite:plexad.db");
    // "1/1" means success was true and execution_time above zero when the answer went out, so no
    // load replied while the migration was still running.
    EXPECT_EQ(seen_at_answer[i], "1/1");
  }
  RawDb db(db_file());
  // Exactly one bookkeeping row and one scores table show the script ran once.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM " + kTable), "1");
  EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'scores'"), "1");
}

// Every operation on an unloaded database, close included, is refused, and none of them creates
// the data folder.
TEST_F(LoadTest, StatementsBeforeAnyLoadAreRefused) {
  EXPECT_EQ(select("SELECT 1").error, "database sqlite:plexad.db not loaded");
  EXPECT_EQ(execute("SELECT 1").error, "database sqlite:plexad.db not loaded");
  EXPECT_EQ(call("close", {{"db", "sqlite:plexad.db"}}).error, "database sqlite:plexad.db not loaded");
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(LoadTest, InvalidConnectionStringsAreRefusedBeforeTouchingTheDisk) {
  const std::vector<std::string> cases = {
      "sqlite:../plexad.db", "sqlite:C:\\x",  "sqlite:",       "mysql:plexad.db",  "plexad.db",        "sqlite:.",
      "sqlite:..",           "sqlite:a/b.db", "sqlite:a:b.db", "SQLite:plexad.db", "sqlite:/tmp/x.db", "",
      ":plexad.db",
  };
  // Each string fails validation with itself echoed in the error, and the final folder check shows
  // none of them created anything on disk.
  for (const auto& db : cases) {
    Answer a = load(db);
    EXPECT_FALSE(a.ok) << db;
    EXPECT_EQ(a.error, "invalid connection url: " + db);
  }
  // A NUL would end the name early for SQLite, opening another file than the one named.
  Answer nul = load(std::string("sqlite:a\0b", 10));
  EXPECT_FALSE(nul.ok);
  // rfind at position 0 only tests that the error starts with the visible part, since the rest of
  // the message carries the embedded NUL.
  EXPECT_EQ(nul.error.rfind("invalid connection url: sqlite:a", 0), 0u) << nul.error;
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(LoadTest, AnotherBareFileNameOpensWithoutMigration) {
  // A connection string with no migrations registered still opens and gets WAL mode, but no tables
  // are created.
  Answer a = load("sqlite:other.db");
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.value, "sqlite:other.db");
  EXPECT_FALSE(fs::exists(db_file()));
  {
    RawDb db(db_file("other.db"));
    EXPECT_EQ(db.scalar("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master"), "0");
  }
  // The registered migration still waits for its own connection string.
  ASSERT_TRUE(load().ok);
  RawDb db(db_file());
  EXPECT_EQ(db.scalar("SELECT count(*) FROM " + kTable), "1");
}

TEST_F(LoadTest, AFileThatCannotBeOpenedIsADatabaseError) {
  // A directory sits where the file should be, so SQLite's open fails with code 14,
  // SQLITE_CANTOPEN, and the plugin forwards its message.
  fs::create_directories(folder() / "images");
  Answer a = load("sqlite:images");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, "error returned from database: (code: 14) unable to open database file");
}

TEST_F(LoadTest, LaterLoadReplacesThePoolAndKeepsServing) {
  ASSERT_TRUE(load().ok);
  ASSERT_TRUE(execute("INSERT INTO players (snowflake, name) VALUES ('1', 'Ada')").ok);
  // Loading a database that is already loaded succeeds again, and statements keep working on the
  // data committed before.
  ASSERT_TRUE(load().ok);
  Answer rows = select("SELECT name FROM players");
  ASSERT_TRUE(rows.ok) << rows.error;
  EXPECT_EQ(rows.value.size(), 1u);
}

TEST_F(LoadTest, CloseDropsOneOrEveryDatabase) {
  ASSERT_TRUE(load().ok);
  ASSERT_TRUE(load("sqlite:other.db").ok);
  // Closing one database leaves the others usable.
  Answer one = call("close", {{"db", "sqlite:other.db"}});
  ASSERT_TRUE(one.ok) << one.error;
  EXPECT_EQ(one.value, true);
  EXPECT_EQ(select("SELECT 1", Json::array(), "sqlite:other.db").error, "database sqlite:other.db not loaded");
  EXPECT_TRUE(select("SELECT 1").ok);
  // A null db closes every loaded database.
  Answer all = call("close", {{"db", nullptr}});
  ASSERT_TRUE(all.ok) << all.error;
  EXPECT_EQ(all.value, true);
  EXPECT_EQ(select("SELECT 1").error, "database sqlite:plexad.db not loaded");
  // A close without any db key still succeeds when nothing is loaded.
  EXPECT_TRUE(call("close", Json::object()).ok);
}

}  // namespace
}  // namespace sqltest
