// What a page's SQL may not do: reach another file, leave a half-written call, leave state on a
// pooled connection, or hold the process (or the other commands) up with a statement that never
// ends.
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "sql/connection.hpp"
#include "sql/errors.hpp"
#include "sql/sql_service.hpp"
#include "sql_fixture.hpp"
#include "sql_support.hpp"

namespace sqltest {
namespace {

using namespace std::chrono_literals;

// A recursive CTE with no stopping condition, so count(*) never returns and the statement runs
// until it is interrupted.
constexpr const char* kForever =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS n FROM c";

// Each test starts with the database loaded through the plugin; count returns the n column as JSON
// text, or "<error>" after a failed select.
class ContainmentTest : public SqlPluginTest {
 protected:
  void SetUp() override {
    SqlPluginTest::SetUp();
    Answer a = load();
    ASSERT_TRUE(a.ok) << a.error;
  }
  std::string count(const std::string& table) {
    Answer a = select("SELECT count(*) AS n FROM " + table);
    EXPECT_TRUE(a.ok) << a.error;
    return a.ok ? a.value[0]["n"].dump() : "<error>";
  }
};

TEST_F(ContainmentTest, StatementsReachNoFileButTheirOwn) {
  // A separate file holding a table, so an ATTACH that got through would make it readable.
  const fs::path outside = root_ / "outside.db";
  RawDb(outside).exec("CREATE TABLE secret (v); INSERT INTO secret VALUES ('x')");
  const std::string copy = (root_ / "copy.db").string();
  struct Case {
    const char* name;
    std::string query;
    const char* error;
  };
  // The authorizer refuses ATTACH, DETACH and VACUUM INTO with code 23, including an ATTACH in a
  // later statement of the same call or of a temporary database; load_extension is refused with
  // code 1.
  const Case cases[] = {
      {"attach a file", "ATTACH '" + outside.string() + "' AS o",
       "error returned from database: (code: 23) not authorized: ATTACH is refused, statements reach only their own "
       "database file"},
      {"attach a temporary database", "ATTACH '' AS t",
       "error returned from database: (code: 23) not authorized: ATTACH is refused, statements reach only their own "
       "database file"},
      {"attach in a later statement", "SELECT 1; ATTACH '" + outside.string() + "' AS o",
       "error returned from database: (code: 23) not authorized: ATTACH is refused, statements reach only their own "
       "database file"},
      {"detach", "DETACH main", "error returned from database: (code: 23) not authorized: DETACH is refused"},
      {"vacuum into", "VACUUM INTO '" + copy + "'",
       "error returned from database: (code: 23) not authorized: VACUUM INTO is refused, statements reach only their "
       "own database file"},
      {"load an extension", "SELECT load_extension('/usr/lib/x86_64-linux-gnu/libsqlite3.so.0')",
       "error returned from database: (code: 1) not authorized: loading extensions is refused"},
  };
  for (const auto& c : cases) {
    Answer a = execute(c.query);
    EXPECT_FALSE(a.ok) << c.name;
    EXPECT_EQ(a.error, c.error) << c.name;
  }
  // Confirms that VACUUM INTO wrote no copy and that the connection still lists only its main
  // database.
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(RawDb(db_file()).scalar("SELECT count(*) FROM pragma_database_list"), "1");
  // A plain VACUUM rebuilds the file in place, through a temporary database of its own.
  Answer vacuum = execute("VACUUM");
  // A plain VACUUM is allowed and leaves the table's contents as they were.
  EXPECT_TRUE(vacuum.ok) << vacuum.error;
  EXPECT_EQ(count("players"), "0");
}

TEST_F(ContainmentTest, ARefusedCallWritesNothing) {
  const char* two_players =
      "INSERT INTO players (snowflake, name) VALUES (?, ?); INSERT INTO players (snowflake, name) VALUES (?, ?)";
  struct Case {
    const char* name;
    const char* query;
    Json values;
    const char* error;
  };
  // The value count covers all statements of a call together: two statements with two placeholders
  // each take 4 values, so 3 and 5 are both refused.
  const Case cases[] = {
      {"too few values for the second statement",
       two_players,
       {"1", "Ada", "2"},
       "the query takes 4 values but 3 were given"},
      {"too many values", two_players, {"1", "Ada", "2", "Bo", "extra"}, "the query takes 4 values but 5 were given"},
      {"the second statement breaks a rule",
       "INSERT INTO players (snowflake, name) VALUES ('1', 'Ada'); INSERT INTO players (name) VALUES ('Bo')",
       Json::array(), "error returned from database: (code: 1299) NOT NULL constraint failed: players.snowflake"},
      {"the third statement is refused",
       "INSERT INTO players (snowflake, name) VALUES ('1', 'Ada'); UPDATE players SET name = 'Al'; DETACH main",
       Json::array(), "error returned from database: (code: 23) not authorized: DETACH is refused"},
      {"a statement that does not prepare",
       "INSERT INTO players (snowflake, name) VALUES ('1', 'Ada'); INSERT INTO nowhere VALUES (1)", Json::array(),
       "error returned from database: (code: 1) no such table: nowhere"},
  };
  for (const auto& c : cases) {
    Answer a = execute(c.query, c.values);
    EXPECT_FALSE(a.ok) << c.name;
    EXPECT_EQ(a.error, c.error) << c.name;
    // Whichever statement fails, no row from the call remains, so the earlier inserts of a failed
    // call are not kept.
    EXPECT_EQ(count("players"), "0") << c.name;
  }
  // The same calls done right write every row, and a call that runs its own transaction keeps it.
  Answer both = execute(two_players, {"1", "Ada", "2", "Bo"});
  EXPECT_EQ(both.value, Json::parse("[2,2]")) << both.error;
  Answer own = execute("BEGIN; INSERT INTO players (snowflake, name) VALUES ('3', 'Cy'); COMMIT");
  EXPECT_TRUE(own.ok) << own.error;
  // A call's own ROLLBACK is honoured, so only rows '1', '2' and '3' remain, a count of 3.
  Answer rolled = execute("BEGIN; INSERT INTO players (snowflake, name) VALUES ('4', 'Di'); ROLLBACK");
  EXPECT_TRUE(rolled.ok) << rolled.error;
  EXPECT_EQ(count("players"), "3");
}

TEST_F(ContainmentTest, ANextCallFindsNoStateThatAnEarlierCallChanged) {
  struct Case {
    const char* change;
    const char* then;
    bool ok;
  };
  // Settings and temp objects made by one call must not reach the next. After query_only the
  // following write still succeeds, and after foreign_keys = OFF the insert of 99 is still
  // refused. A temp table of the same name can be made again.
  const Case cases[] = {
      {"PRAGMA query_only = 1", "INSERT INTO players (snowflake, name) VALUES ('1', 'Ada')", true},
      {"PRAGMA main.query_only = ON", "DELETE FROM players", true},
      {"PRAGMA foreign_keys = OFF", "CREATE TABLE c (p INTEGER REFERENCES players(id)); INSERT INTO c VALUES (99)",
       false},
      {"CREATE TEMP TABLE scratch (v)", "CREATE TEMP TABLE scratch (v)", true},
      {"CREATE TEMP VIEW v AS SELECT 1", "SELECT count(*) FROM temp.sqlite_master", true},
  };
  for (const auto& c : cases) {
    Answer changed = execute(c.change);
    ASSERT_TRUE(changed.ok) << c.change << ": " << changed.error;
    Answer next = execute(c.then);
    EXPECT_EQ(next.ok, c.ok) << c.change << " then " << c.then << ": " << next.error;
    // Removes c so the next case starts without it; the cases that never create c are unaffected.
    execute("DROP TABLE IF EXISTS c");
  }
  // No temp table or view survives any case.
  EXPECT_EQ(select("SELECT count(*) AS n FROM temp.sqlite_master").value, Json::parse(R"([{"n":0}])"));
}

TEST(ConnectionState, OnlyStatementsThatChangeTheConnectionMarkIt) {
  char tmpl[] = "/tmp/plx-conn-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path file = fs::path(tmpl) / "c.db";
  sql::create_database_file(file, {});
  struct Case {
    const char* query;
    bool changes;
  };
  const Case cases[] = {
      {"SELECT 1", false},
      {"PRAGMA foreign_keys", false},
      {"PRAGMA table_info('sqlite_master')", false},
      {"SELECT schema_version FROM pragma_schema_version", false},
      {"CREATE TABLE t (v)", false},
      {"BEGIN", false},
      {"PRAGMA cache_size = 10", true},
      {"PRAGMA query_only = 1", true},
      {"CREATE TEMP TABLE t2 (v)", true},
      {"CREATE TEMP VIEW v AS SELECT 1", true},
  };
  for (const auto& c : cases) {
    // A fresh connection per case, so a mark from one query cannot carry into the next.
    auto conn = sql::Connection::open(file, {});
    try {
      conn->prepare_cached(c.query);
    } catch (const sql::DatabaseError& e) {
      // Some only prepare on a table that exists: what counts is what the authorizer saw.
    }
    EXPECT_EQ(conn->changed(), c.changes) << c.query;
  }
  fs::remove_all(tmpl);
}

TEST_F(ContainmentTest, StatementsThatNeverEndHoldUpNoOtherWorkAndAreInterruptedAtExit) {
  // Eight statements that never end, as many as a page likes; the SQL plugin runs them on
  // threads of its own.
  constexpr int kForeverCalls = 8;
  std::vector<std::future<std::string>> forever;
  for (int i = 0; i < kForeverCalls; ++i) {
    auto done = std::make_shared<std::promise<std::string>>();
    forever.push_back(done->get_future());
    call_async("select", {{"db", "sqlite:plexad.db"}, {"query", kForever}, {"values", Json::array()}},
               [done](std::string env) { done->set_value(std::move(env)); });
  }
  // Meanwhile every runtime worker and the blocking pool still take work, and SQL still answers.
  std::vector<std::future<void>> others;
  for (int i = 0; i < 16; ++i) {
    auto ran = std::make_shared<std::promise<void>>();
    others.push_back(ran->get_future());
    if (i % 2)
      app_.runtime().spawn([ran] { ran->set_value(); });
    else
      app_.runtime().spawn_blocking([ran] { ran->set_value(); });
  }
  // Sixteen jobs, alternating spawn and spawn_blocking, must each run within 60 seconds while the
  // eight statements keep running.
  for (auto& f : others) EXPECT_EQ(f.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(count("games"), "0");

  std::this_thread::sleep_for(200ms);  // let every statement start
  stop();                              // the exit event: returns once the pools are closed
  for (auto& f : forever) {
    ASSERT_EQ(f.wait_for(60s), std::future_status::ready);
    // Each never-ending statement ends with SQLite's interrupt error, code 9.
    EXPECT_EQ(parse_envelope(f.get()).error, "error returned from database: (code: 9) interrupted");
  }
  // The interrupted statements leave the database file consistent.
  EXPECT_EQ(RawDb(db_file()).scalar("PRAGMA integrity_check"), "ok");
}

TEST(SqlShutDown, AWaitOnAnotherWritersLockEndsAtExit) {
  char tmpl[] = "/tmp/plx-shutdown-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  sql::PoolSettings settings;
  settings.connection.busy_timeout = std::chrono::minutes(10);  // only the interrupt can end the wait
  sql::SqlService service({}, settings);
  ASSERT_EQ(service.call("load", Json{{"db", "sqlite:x.db"}}, dir), "sqlite:x.db");
  service.call("execute", Json{{"db", "sqlite:x.db"}, {"query", "CREATE TABLE t (v)"}, {"values", Json::array()}}, dir);

  RawDb other(dir / "x.db");
  // The other connection takes the write lock, so the insert below waits on the busy timeout.
  other.exec("BEGIN IMMEDIATE");
  auto writer = std::async(std::launch::async, [&] {
    return envelope(service, "execute",
                    Json{{"db", "sqlite:x.db"}, {"query", "INSERT INTO t VALUES (1)"}, {"values", Json::array()}}, dir);
  });
  std::this_thread::sleep_for(200ms);  // let the insert start waiting
  // shut_down ends the wait: the insert answers code 5 at once instead of after ten minutes.
  service.shut_down();
  ASSERT_EQ(writer.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(parse_envelope(writer.get()).error, "error returned from database: (code: 5) database is locked");
  other.exec("ROLLBACK");
  // The refused insert wrote nothing once the other lock is released.
  EXPECT_EQ(other.scalar("SELECT count(*) FROM t"), "0");
  // After shut_down every call, even a read, is refused with a fixed text.
  EXPECT_EQ(
      envelope(service, "select", Json{{"db", "sqlite:x.db"}, {"query", "SELECT 1"}, {"values", Json::array()}}, dir),
      R"({"ok":false,"error":"the SQL plugin has shut down"})");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sqltest
