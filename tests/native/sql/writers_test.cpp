// Many writers on one file: those of this process take turns instead of racing for SQLite's lock,
// and no call meets a busy database without waiting for it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "shell/json.hpp"
#include "sql/sql_service.hpp"
#include "sql_fixture.hpp"
#include "sql_support.hpp"

namespace sqltest {
namespace {

using namespace std::chrono_literals;

// What failed of the calls of many threads, by kind of caller.
struct Failures {
  std::vector<std::string> writers, readers;
};

class WritersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plx-writers-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    service_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void start(const sql::PoolSettings& settings) {
    service_ = std::make_unique<sql::SqlService>(std::map<std::string, std::vector<sql::SchemaMigration>>{}, settings);
    ASSERT_EQ(service_->call("load", Json{{"db", kDb}}, dir_), kDb);
    // Each insert also counts itself in a second table, as the score triggers do.
    ASSERT_TRUE(run("execute",
                    "CREATE TABLE t (v); CREATE TABLE n (c INTEGER); INSERT INTO n VALUES (0); "
                    "CREATE TRIGGER t_count AFTER INSERT ON t BEGIN UPDATE n SET c = c + 1; END")
                    .ok);
  }

  Answer run(const char* op, const std::string& query, Json values = Json::array()) {
    return parse_envelope(
        envelope(*service_, op, Json{{"db", kDb}, {"query", query}, {"values", std::move(values)}}, dir_));
  }
  std::future<Answer> run_async(const char* op, const std::string& query) {
    return std::async(std::launch::async, [this, op, query] { return run(op, query); });
  }

  // 8 writers of 120 calls each, and a reader all along when `with_readers`.
  Failures write_from_many_threads(bool with_readers) {
    constexpr int kWriters = 8, kCalls = 120;
    std::atomic<int> done{0};
    std::vector<std::future<std::vector<std::string>>> writers;
    writers.reserve(kWriters);
    for (int w = 0; w < kWriters; ++w) {
      writers.push_back(std::async(std::launch::async, [&, w] {
        std::vector<std::string> failures;
        for (int i = 0; i < kCalls; ++i) {
          const Json v = {w * 1000 + i};
          // Plain inserts, inserts answered through select, and calls that read before they write.
          Answer a = i % 3 == 0   ? run("execute", "INSERT INTO t VALUES (?)", v)
                     : i % 3 == 1 ? run("select", "INSERT INTO t VALUES (?) RETURNING v", v)
                                  : run("select", "SELECT count(*) FROM t; INSERT INTO t VALUES (?)", v);
          if (!a.ok) failures.push_back(a.error);
        }
        ++done;
        return failures;
      }));
    }
    auto readers = std::async(std::launch::async, [&] {
      std::vector<std::string> failures;
      while (with_readers && done.load() < kWriters) {
        Answer a = run("select", "SELECT count(*) AS n FROM t");
        if (!a.ok) failures.push_back(a.error);
      }
      return failures;
    });
    Failures f;
    for (auto& w : writers) {
      auto one = w.get();
      f.writers.insert(f.writers.end(), one.begin(), one.end());
    }
    f.readers = readers.get();
    return f;
  }
  static ::testing::AssertionResult none(const std::vector<std::string>& failures) {
    return failures.empty() ? ::testing::AssertionSuccess()
                            : ::testing::AssertionFailure() << failures.size() << " failed, first: " << failures[0];
  }
  void expect_counted(int n) {
    const Answer counted = run("select", "SELECT (SELECT count(*) FROM t) AS rows, (SELECT c FROM n) AS counted");
    EXPECT_EQ(counted.value, (Json::array({{{"rows", n}, {"counted", n}}}))) << counted.error;
  }

  static constexpr const char* kDb = "sqlite:w.db";
  fs::path dir_;
  std::unique_ptr<sql::SqlService> service_;
};

TEST_F(WritersTest, WritersOfThisProcessTakeTurnsAndNeverMeetEachOthersLock) {
  // No busy wait at all: any writer of this process that met another's lock would fail at once.
  sql::PoolSettings settings;
  settings.connection.busy_timeout = 0ms;
  start(settings);
  const Failures f = write_from_many_threads(false);
  EXPECT_TRUE(none(f.writers));
  expect_counted(960);
}

TEST_F(WritersTest, ReadersAlongsideTheWritersFailNoCall) {
  // A reader that meets the index header while a writer rewrites it takes the log's write lock
  // for a moment to read it again, so writers wait that moment out within the busy timeout.
  start({});
  const Failures f = write_from_many_threads(true);
  EXPECT_TRUE(none(f.writers));
  EXPECT_TRUE(none(f.readers));
  expect_counted(960);
}

TEST_F(WritersTest, ACallThatReadsBeforeItWritesWaitsForAnotherProgramsLock) {
  start({});
  RawDb other(dir_ / "w.db");
  other.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (-1)");
  auto call = run_async("execute", "SELECT count(*) FROM t; INSERT INTO t VALUES (1)");
  EXPECT_EQ(call.wait_for(500ms), std::future_status::timeout) << "did not wait for the other program's lock";
  other.exec("COMMIT");
  const Answer a = call.get();
  EXPECT_TRUE(a.ok) << a.error;
  EXPECT_EQ(run("select", "SELECT count(*) AS n FROM t").value, Json::parse(R"([{"n":2}])"));
}

TEST_F(WritersTest, ReadingCallsOfSeveralStatementsTakeNoWriteLock) {
  start({});
  RawDb other(dir_ / "w.db");
  other.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (-1)");
  const Answer a = run("select", "SELECT count(*) AS a FROM t; SELECT c AS b FROM n");
  other.exec("ROLLBACK");
  EXPECT_EQ(a.value, Json::parse(R"([{"a":0},{"b":0}])")) << a.error;
}

TEST_F(WritersTest, AWriterQueuedTooLongGivesUpBusy) {
  sql::PoolSettings settings;
  settings.connection.write_wait = 300ms;
  start(settings);
  RawDb other(dir_ / "w.db");
  other.exec("BEGIN IMMEDIATE");
  // Holds the turn while it waits on the other program's lock (within the busy timeout).
  auto first = run_async("execute", "INSERT INTO t VALUES (1)");
  ASSERT_EQ(first.wait_for(200ms), std::future_status::timeout);
  const Answer second = run("execute", "INSERT INTO t VALUES (2)");
  EXPECT_EQ(second.error, "error returned from database: (code: 5) database is locked");
  other.exec("COMMIT");
  EXPECT_TRUE(first.get().ok);
  EXPECT_EQ(run("select", "SELECT v FROM t").value, Json::parse(R"([{"v":1}])"));
}

}  // namespace
}  // namespace sqltest
