/*
 * Exercises the SQL plugin's load, execute and select operations through the fixture's helpers,
 * which send one call and parse its reply envelope. Each test first loads the database; the scores
 * and players tables it uses exist once that load succeeds. Two parameterised suites cover how
 * each JSON value kind is bound and read back, and the exact error text of each refused call. The
 * last tests hold SQLite's lock from a second raw connection to check that a writer waits within
 * the busy timeout, and run writer threads at once to check that no insert is lost.
 */
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "sql_fixture.hpp"

namespace sqltest {
namespace {

class StatementTest : public SqlPluginTest {
 protected:
  // A failed load stops the test here, so later calls don't each fail with the not-loaded error.
  void SetUp() override {
    SqlPluginTest::SetUp();
    Answer a = load();
    ASSERT_TRUE(a.ok) << a.error;
  }
  // Inserts one scores row, always with snowflake "7" and the given datum. It returns execute's
  // value, which the tests read as [rows affected, last insert id], e.g. [1,1] for the first
  // insert.
  Json insert_score(const Json& datum) {
    Answer a =
        execute("INSERT INTO scores (snowflake, player, game, unit_id, unit_type, datum) VALUES (?, ?, ?, ?, ?, ?)",
                {"7", "p", "g", 1, "score", datum});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that
    // return void.
    EXPECT_TRUE(a.ok) << a.error;
    return a.value;
  }
};

// One binding case: a JSON value bound into one column of t, with the value and the typeof()
// storage class expected when it is read back.
struct Binding {
  const char* name;
  const char* column;  // of t (i integer, x text, a with no declared type)
  Json value;
  // Compared by its dump, so 3 and 3.0 count as different.
  Json read_back;
  // The word typeof() answers: integer, real, text or null.
  const char* storage;
};
// Test logs name the case instead of dumping its bytes.
void PrintTo(const Binding& c, std::ostream* os) { *os << c.name; }

class BindingTest : public StatementTest, public ::testing::WithParamInterface<Binding> {};

TEST_P(BindingTest, IsStoredAndReadBackByTheBindingRules) {
  // The three columns differ only in affinity (integer, text, none), so the same bound value can
  // be stored three ways.
  ASSERT_TRUE(execute("CREATE TABLE t (i integer, x text, a)").ok);
  const auto& c = GetParam();
  // Only the value goes through a placeholder; the column name is spliced into the query text.
  Answer w = execute(std::string("INSERT INTO t (") + c.column + ") VALUES (?)", Json::array({c.value}));
  ASSERT_TRUE(w.ok) << w.error;
  Answer r = select(std::string("SELECT ") + c.column + " AS v, typeof(" + c.column + ") AS kind FROM t");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.value.size(), 1u);
  EXPECT_EQ(r.value[0]["v"].dump(), c.read_back.dump());
  // The dumps already differ for 3 and 3.0, but this line names the failure when only the number
  // kind is wrong.
  EXPECT_EQ(r.value[0]["v"].is_number_float(), c.read_back.is_number_float()) << "integer and real differ";
  EXPECT_EQ(r.value[0]["kind"], c.storage);
}

// 3 into the untyped column a reads back as 3.0 with typeof real, so whole JSON numbers are bound
// as reals. Only the integer affinity of i turns 3 back into integer 3, while 2.5 stays real
// there. In x, 7 becomes the text "7.0", true and false become those words, objects and arrays
// become their compact JSON with keys in the given order, and null stays SQL NULL.
INSTANTIATE_TEST_SUITE_P(
    Values, BindingTest,
    ::testing::Values(Binding{"WholeNumberIntoIntegerColumn", "i", 3, 3, "integer"},
                      Binding{"FractionIntoIntegerColumnStaysReal", "i", 2.5, 2.5, "real"},
                      Binding{"WholeNumberIsBoundAsReal", "a", 3, 3.0, "real"},
                      Binding{"WholeNumberIntoTextColumnReadsAsRealText", "x", 7, "7.0", "text"},
                      Binding{"NegativeNumber", "i", -12, -12, "integer"}, Binding{"String", "x", "Ada", "Ada", "text"},
                      Binding{"TrueIsTheTextTrue", "x", true, "true", "text"},
                      Binding{"FalseIsTheTextFalse", "x", false, "false", "text"},
                      Binding{"ObjectIsItsCompactJsonInKeyOrder", "x", Json::parse(R"({"b": 1, "a": [1, "x"]})"),
                              R"({"b":1,"a":[1,"x"]})", "text"},
                      Binding{"ArrayIsItsCompactJson", "x", Json::parse(R"([ "p1", "p2" ])"), R"(["p1","p2"])", "text"},
                      Binding{"NullIsNull", "x", nullptr, nullptr, "null"},
                      Binding{"UnicodeText", "x", "Zoë – ✓", "Zoë – ✓", "text"}),
    [](const auto& info) { return std::string(info.param.name); });

// The envelope text is compared whole, so a datum of 3 must print as 3 and not 3.0, even though
// whole numbers are bound as reals.
TEST_F(StatementTest, ScoresDatumOfThreeReadsBackAsTheIntegerThree) {
  insert_score(3);
  Answer r = select("SELECT datum FROM scores");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.envelope, R"({"ok":true,"value":[{"datum":3}]})");
}

TEST_F(StatementTest, RowsKeepTheResultColumnOrder) {
  // Keys follow the SELECT's column order, not alphabetical order: name, id, b, a.
  Answer r = select("SELECT 2 AS name, 1 AS id, 3 AS b, 4 AS a");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.envelope, R"({"ok":true,"value":[{"name":2,"id":1,"b":3,"a":4}]})");

  ASSERT_TRUE(execute("INSERT INTO players (snowflake, name) VALUES ('9', 'Ada')").ok);
  // The same holds for table columns; the first player gets id 1.
  Answer p = select("SELECT id, name FROM players");
  EXPECT_EQ(p.envelope, R"({"ok":true,"value":[{"id":1,"name":"Ada"}]})");
}

TEST_F(StatementTest, RowsAsArraysAreTheirValuesInColumnOrderWithRepeatedNamesKept) {
  ASSERT_TRUE(execute("INSERT INTO players (snowflake, name) VALUES ('9', 'Ada')").ok);
  // Builds the select arguments by hand to control the rows key. A discarded Json leaves the key
  // out entirely; any other shape, null included, is sent as given.
  auto select_as = [&](const Json& shape, const std::string& query) {
    Json args = {{"db", "sqlite:plexad.db"}, {"query", query}, {"values", Json::array()}};
    if (!shape.is_discarded()) args["rows"] = shape;
    return call("select", args);
  };
  const std::string both = "SELECT id, name, x'0aff' AS b, NULL AS n, id FROM players";
  // Array rows keep both id columns. The blob becomes its byte values: x'0aff' is [10,255].
  EXPECT_EQ(select_as("arrays", both).envelope, R"({"ok":true,"value":[[1,"Ada",[10,255],null,1]]})");
  // A query with no rows answers an empty array in array shape too.
  EXPECT_EQ(select_as("arrays", "SELECT 1 WHERE 0").envelope, R"({"ok":true,"value":[]})");
  // Objects stay the default, with a repeated name in its first place holding the last value.
  const std::string objects = R"({"ok":true,"value":[{"id":1,"name":"Ada","b":[10,255],"n":null}]})";
  // Three ways of asking for objects: the word "objects", a null rows value, and no rows key at
  // all. All three must give the same text.
  for (const Json& shape : {Json("objects"), Json(nullptr), Json(Json::value_t::discarded)}) {
    EXPECT_EQ(select_as(shape, both).envelope, objects) << shape.dump();
  }
  // Array shape also applies to DELETE ... RETURNING answered through select. snowflake is text,
  // so it reads back as "9".
  Answer deleted = select_as("arrays", "DELETE FROM players RETURNING snowflake, name");
  EXPECT_EQ(deleted.envelope, R"({"ok":true,"value":[["9","Ada"]]})");
}

TEST_F(StatementTest, BlobsAreByteArrays) {
  // zeroblob(0) reads as [], not null. CAST('A' AS BLOB) gives the single byte 65.
  Answer r = select("SELECT x'00ff10' AS b, zeroblob(0) AS empty, CAST('A' AS BLOB) AS a");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.envelope, R"({"ok":true,"value":[{"b":[0,255,16],"empty":[],"a":[65]}]})");
}

TEST_F(StatementTest, DefaultsFillTheTimestamps) {
  insert_score(1);
  // insert_score never sets created_at, so the value can only come from the table's default.
  Answer r = select("SELECT created_at FROM scores");
  ASSERT_TRUE(r.ok);
  // get<std::string> throws if the default gave no text, which fails the test.
  const std::string t = r.value[0]["created_at"].get<std::string>();
  EXPECT_EQ(t.size(), 19u) << t;  // 2024-01-01 12:00:00
  // Index 10 is the space between the 10-character date and the time.
  EXPECT_EQ(t[10], ' ');
}

TEST_F(StatementTest, DeleteReturningThroughSelectDeletesAndAnswersTheRows) {
  // Rows get ids 1, 2 and 3 with datums 5, 10 and 15.
  for (int d : {5, 10, 15}) insert_score(d);
  // Deleting datum >= 10 returns ids 2 and 3, and exactly one row is left.
  Answer r = select("DELETE FROM scores WHERE datum >= ? RETURNING id, datum", {10});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, Json::parse(R"([{"id":2,"datum":10},{"id":3,"datum":15}])"));
  EXPECT_EQ(select("SELECT count(*) AS n FROM scores").value, Json::parse(R"([{"n":1}])"));
}

TEST_F(StatementTest, ExecuteAnswersRowsAffectedAndLastInsertId) {
  EXPECT_EQ(insert_score(1), Json::parse("[1,1]"));
  EXPECT_EQ(insert_score(2), Json::parse("[1,2]"));
  // Both rows change, so 2 are affected. The last insert id stays 2 because an UPDATE inserts
  // nothing.
  EXPECT_EQ(execute("UPDATE scores SET datum = datum + 1").value, Json::parse("[2,2]"));
  // Counts of an earlier statement must not leak into statements that change nothing.
  EXPECT_EQ(execute("UPDATE scores SET datum = 0 WHERE id = 99").value, Json::parse("[0,2]"));
  // Statements that change no rows answer 0 affected and keep the last insert id at 2.
  EXPECT_EQ(execute("CREATE TABLE extra (v)").value, Json::parse("[0,2]"));
  EXPECT_EQ(execute("SELECT * FROM scores").value, Json::parse("[0,2]"));
  // DELETE answers both rows affected; the id after it continues from 2.
  EXPECT_EQ(execute("DELETE FROM scores").value, Json::parse("[2,2]"));
  // Ids are never reused after a delete.
  EXPECT_EQ(insert_score(3), Json::parse("[1,3]"));
}

TEST_F(StatementTest, SeveralStatementsRunInOrderAndShareTheValues) {
  // Two statements in one text consume the four values in order, two each.
  Answer w = execute(
      "INSERT INTO players (snowflake, name) VALUES (?, ?); INSERT INTO players (snowflake, name) VALUES (?, ?);",
      {"1", "Ada", "2", "Bo"});
  ASSERT_TRUE(w.ok) << w.error;
  // The answer is 2 rows affected in all, with the second insert's id 2.
  EXPECT_EQ(w.value, Json::parse("[2,2]"));
  // The select answers the rows of both statements joined into one array. Only the first statement
  // has a placeholder, so it takes the single value "2".
  Answer r = select("SELECT name FROM players WHERE snowflake = ?; SELECT count(*) AS n FROM players", {"2"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, Json::parse(R"([{"name":"Bo"},{"n":2}])"));
}

TEST_F(StatementTest, ValueCountMustMatchThePlaceholders) {
  Answer few = execute("INSERT INTO players (snowflake, name) VALUES (?, ?)", {"1"});
  EXPECT_FALSE(few.ok);
  // The text says "was" for one value and "were" for several.
  EXPECT_EQ(few.error, "the query takes 2 values but 1 was given");
  Answer many = execute("INSERT INTO players (snowflake, name) VALUES (?, ?)", {"1", "Ada", "extra"});
  EXPECT_FALSE(many.ok);
  EXPECT_EQ(many.error, "the query takes 2 values but 3 were given");
  // Neither refused insert ran, so players is still empty.
  EXPECT_EQ(select("SELECT count(*) AS n FROM players").value, Json::parse(R"([{"n":0}])"));
  // Whitespace-only text holds no statement: the call answers ok with an empty array, not an
  // error.
  Answer blank = select("  ", Json::array());
  EXPECT_TRUE(blank.ok);
  EXPECT_EQ(blank.value, Json::array());
}

// A call given as raw JSON argument text, with the exact error text it must answer.
struct Refusal {
  const char* name;
  const char* op;
  const char* args;
  const char* error;
};
// Test logs name the case instead of dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public StatementTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, AnswersTheText) {
  Answer a = call(GetParam().op, Json::parse(GetParam().args));
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, GetParam().error);
}

// Errors from SQLite carry its code; the NOT NULL failure shows the extended code 1299 rather than
// the primary 19. Argument errors name the first key found missing or mistyped: with {} that is
// db, read before query and values. A null values is a wrong type, not a missing key, and a rows
// word other than objects or arrays has its own text.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusalTest,
    ::testing::Values(
        Refusal{"NoSuchTable", "select", R"J({"db":"sqlite:plexad.db","query":"SELECT * FROM missing","values":[]})J",
                "error returned from database: (code: 1) no such table: missing"},
        Refusal{"SyntaxError", "execute", R"J({"db":"sqlite:plexad.db","query":"SELEC 1","values":[]})J",
                "error returned from database: (code: 1) near \"SELEC\": syntax error"},
        Refusal{"NotNullUsesTheExtendedCode", "execute",
                R"J({"db":"sqlite:plexad.db","query":"INSERT INTO players (name) VALUES ('x')","values":[]})J",
                "error returned from database: (code: 1299) NOT NULL constraint failed: players.snowflake"},
        Refusal{"OtherDatabaseNotLoaded", "select", R"J({"db":"sqlite:other.db","query":"SELECT 1","values":[]})J",
                "database sqlite:other.db not loaded"},
        Refusal{"FirstMissingKeyInReadOrder", "select", R"J({})J",
                "invalid args `db` for command `select`: command select missing required key db"},
        Refusal{"ValuesMissing", "execute", R"J({"db":"sqlite:plexad.db","query":"SELECT 1"})J",
                "invalid args `values` for command `execute`: command execute missing required key values"},
        Refusal{"ValuesNullIsAWrongType", "select", R"J({"db":"sqlite:plexad.db","query":"SELECT 1","values":null})J",
                "invalid args `values` for command `select`: invalid type: null, expected a sequence"},
        Refusal{"QueryNotText", "select", R"J({"db":"sqlite:plexad.db","query":5,"values":[]})J",
                "invalid args `query` for command `select`: invalid type: integer `5`, expected a string"},
        Refusal{"UnknownRowShape", "select",
                R"J({"db":"sqlite:plexad.db","query":"SELECT 1","values":[],"rows":"columns"})J",
                "unknown row shape columns, expected objects or arrays"},
        Refusal{"RowShapeNotText", "select", R"J({"db":"sqlite:plexad.db","query":"SELECT 1","values":[],"rows":1})J",
                "invalid args `rows` for command `select`: invalid type: integer `1`, expected a string"},
        Refusal{"LoadDbNull", "load", R"J({"db":null})J",
                "invalid args `db` for command `load`: invalid type: null, expected a string"},
        Refusal{"CloseDbNotText", "close", R"J({"db":1})J",
                "invalid args `db` for command `close`: invalid type: integer `1`, expected a string"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatementTest, RawBytesPayloadIsRefusedAsArguments) {
  // The reply arrives through the callback, so the test waits on this promise for the envelope.
  auto done = std::make_shared<std::promise<std::string>>();
  shell::CommandRequest req;
  // Raw bytes instead of JSON arguments; load's refusal names db, the first key it reads.
  req.payload = std::vector<std::uint8_t>{1, 2};
  req.app = &app_;
  req.reply = std::make_shared<shell::CallbackReply>([done](std::string env) { done->set_value(std::move(env)); });
  // handle returns true because load is a known operation, even though the call then fails.
  ASSERT_TRUE(plugin_->handle("load", req));
  Answer a = parse_envelope(done->get_future().get());
  EXPECT_EQ(a.error,
            "invalid args `db` for command `load`: command load expected a value for key db but the IPC call used a "
            "bytes payload");
}

TEST_F(StatementTest, UnknownOperationIsLeftToTheShell) {
  shell::CommandRequest req;
  req.reply = std::make_shared<shell::CallbackReply>([](const std::string&) {});
  // Operation names match case-sensitively, so "Load" is not handled. The reply must stay
  // unsettled so the shell can still answer it.
  EXPECT_FALSE(plugin_->handle("Load", req));
  EXPECT_FALSE(req.reply->settled());
}

TEST_F(StatementTest, ForeignKeysAreEnforcedOnEveryConnection) {
  ASSERT_TRUE(execute("CREATE TABLE parent (id INTEGER PRIMARY KEY); "
                      "CREATE TABLE child (p INTEGER REFERENCES parent(id))")
                  .ok);
  // Parent 42 does not exist, so the insert must fail with code 787. SQLite leaves foreign keys
  // off unless a connection turns them on.
  Answer a = execute("INSERT INTO child (p) VALUES (?)", {42});
  EXPECT_EQ(a.error, "error returned from database: (code: 787) FOREIGN KEY constraint failed");
}

TEST_F(StatementTest, ConcurrentWritersNeverLoseARow) {
  // 8 threads insert 40 rows each, 320 in all. Each row's snowflake is w*1000+i, e.g. thread 3 row
  // 5 is "3005", so all 320 are distinct.
  constexpr int kWriters = 8, kRows = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  writers.reserve(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kRows; ++i) {
        Answer a = execute(
            "INSERT INTO scores (snowflake, player, game, unit_id, unit_type, datum) "
            "VALUES (?, ?, 'g', 1, 'score', ?)",
            {std::to_string(w * 1000 + i), "p" + std::to_string(w), i});
        if (!a.ok) {
          ++failures;
          // Each error is recorded and the loop continues, so every failure is reported, not just
          // the first.
          ADD_FAILURE() << a.error;
        }
      }
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures.load(), 0);
  // Equal counts of rows, snowflakes and ids show no row was lost or merged.
  Answer r = select("SELECT count(*) AS n, count(DISTINCT snowflake) AS u, count(DISTINCT id) AS ids FROM scores");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, Json::parse(R"([{"n":320,"u":320,"ids":320}])"));
}

TEST_F(StatementTest, AWriterWaitsForALockReleasedWithinTheBusyTimeout) {
  RawDb other(db_file());
  // The raw connection holds the write lock until COMMIT.
  other.exec("BEGIN IMMEDIATE");
  auto done = std::make_shared<std::promise<std::string>>();
  call_async("execute",
             {{"db", "sqlite:plexad.db"},
              {"query", "INSERT INTO players (snowflake, name) VALUES ('1', 'Ada')"},
              {"values", Json::array()}},
             [done](std::string env) { done->set_value(std::move(env)); });
  auto fut = done->get_future();
  // Still pending after 800 ms proves the execute is waiting, not failing at once.
  EXPECT_EQ(fut.wait_for(std::chrono::milliseconds(800)), std::future_status::timeout) << "did not wait for the lock";
  other.exec("COMMIT");
  Answer a = parse_envelope(fut.get());
  EXPECT_TRUE(a.ok) << a.error;
  // Once the lock is gone, the insert completes as the first row: [1,1].
  EXPECT_EQ(a.value, Json::parse("[1,1]"));
}

TEST_F(StatementTest, AWriterGivesUpWithTheBusyErrorAfterTheTimeout) {
  RawDb other(db_file());
  other.exec("BEGIN IMMEDIATE");
  const auto started = std::chrono::steady_clock::now();
  // The lock is never released during this call, so it can only end by timing out.
  Answer a = execute("INSERT INTO players (snowflake, name) VALUES ('1', 'Ada')");
  const auto waited = std::chrono::steady_clock::now() - started;
  // Rolled back only after the wait is measured, so the lock was held for the whole of it.
  other.exec("ROLLBACK");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, "error returned from database: (code: 5) database is locked");
  // At least 4.5 s shows the busy timeout was waited out before code 5 was returned.
  EXPECT_GE(waited, std::chrono::milliseconds(4500));
  // Readers are not held up by the writer's lock (WAL).
  EXPECT_TRUE(select("SELECT count(*) FROM players").ok);
}

}  // namespace
}  // namespace sqltest
