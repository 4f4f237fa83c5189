/*
 * Exercises sql::Pool directly against a file in a fresh temporary folder, without the plugin
 * layer. Each test builds a pool with chosen PoolSettings, takes Leases through acquire() and
 * checks open_connections() to see when connections are opened, reused, handed to a waiting thread
 * or closed; a Lease gives its connection back when destroyed. Conditions the pool reaches on its
 * own thread are polled with eventually().
 */
#include "sql/pool.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "sql/connection.hpp"
#include "sql/errors.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plx-pool-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "p.db";
    // The file is created before any pool exists, so each test starts from an existing database.
    sql::create_database_file(file_, {});
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::shared_ptr<sql::Pool> pool(sql::PoolSettings s = {}) { return sql::Pool::create(file_, std::move(s)); }

  // Polls for a condition the pool reaches on its own thread.
  template <class F>
  static bool eventually(F f) {
    // Up to 400 tries 5 ms apart, about two seconds, then one last check so a condition that turns
    // true at the end still counts.
    for (int i = 0; i < 400; ++i) {
      if (f()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return f();
  }

  fs::path dir_, file_;
};

TEST_F(PoolTest, OpensOnDemandUpToTheLimitThenTimesOut) {
  sql::PoolSettings s;
  s.max_connections = 2;
  s.acquire_timeout = 150ms;
  auto p = pool(s);
  // Nothing is opened at creation; connections appear only as acquire() asks for them.
  EXPECT_EQ(p->open_connections(), 0u) << "no minimum is kept open";
  auto a = p->acquire();
  auto b = p->acquire();
  EXPECT_EQ(p->open_connections(), 2u);
  try {
    // With both connections lent, the third acquire waits out the 150 ms timeout and then throws
    // SqlError.
    p->acquire();
    ADD_FAILURE() << "a third connection was handed out";
  } catch (const sql::SqlError& e) {
    EXPECT_STREQ(e.what(), "timed out waiting for a free database connection");
  }
}

TEST_F(PoolTest, AReturnedConnectionGoesToTheWaiter) {
  sql::PoolSettings s;
  s.max_connections = 1;
  auto p = pool(s);
  auto held = std::make_unique<sql::Lease>(p->acquire());
  sqlite3* first = (*held)->handle();
  auto waiter = std::async(std::launch::async, [&] { return p->acquire()->handle(); });
  // The waiter is still blocked after 100 ms because the only connection is held.
  EXPECT_EQ(waiter.wait_for(100ms), std::future_status::timeout);
  held.reset();
  // Releasing the lease wakes the waiter with the same handle, and no second connection is opened.
  EXPECT_EQ(waiter.get(), first);
  EXPECT_EQ(p->open_connections(), 1u);
}

TEST_F(PoolTest, IdleConnectionsAreClosedAfterTheIdleTimeout) {
  sql::PoolSettings s;
  s.idle_timeout = 50ms;
  auto p = pool(s);
  { auto a = p->acquire(); }
  // With a 50 ms idle timeout the returned connection is closed in the background, so the count is
  // polled.
  EXPECT_TRUE(eventually([&] { return p->open_connections() == 0; }));
}

TEST_F(PoolTest, ConnectionsPastTheirLifetimeAreNotReused) {
  sql::PoolSettings s;
  s.max_lifetime = 30ms;
  auto p = pool(s);
  auto lease = std::make_unique<sql::Lease>(p->acquire());
  // Sleeping 40 ms outlives the 30 ms lifetime, so the return closes the connection at once
  // instead of pooling it; the count is read without polling.
  std::this_thread::sleep_for(40ms);
  lease.reset();
  EXPECT_EQ(p->open_connections(), 0u);
}

TEST_F(PoolTest, CloseWaitsForLentConnectionsAndRefusesLaterAcquires) {
  auto p = pool();
  auto lease = std::make_unique<sql::Lease>(p->acquire());
  auto closing = std::async(std::launch::async, [&] { p->close(); });
  // close() blocks while a lease is outstanding and finishes only after it is returned.
  EXPECT_EQ(closing.wait_for(100ms), std::future_status::timeout);
  lease.reset();
  closing.get();
  EXPECT_EQ(p->open_connections(), 0u);
  EXPECT_THROW(p->acquire(), sql::SqlError);
}

TEST_F(PoolTest, ATransactionLeftOpenIsRolledBackOnReturn) {
  auto p = pool();
  {
    auto lease = p->acquire();
    // CREATE TABLE commits on its own before BEGIN IMMEDIATE takes the write lock for the insert
    // that is left pending.
    ASSERT_EQ(sqlite3_exec(lease->handle(), "CREATE TABLE t (v); BEGIN IMMEDIATE; INSERT INTO t VALUES (1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
  }
  // Another connection can write at once, and the insert is gone.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // This insert would fail with SQLITE_BUSY if the returned connection still held the write lock,
  // since this connection sets no busy timeout.
  EXPECT_EQ(sqlite3_exec(other, "INSERT INTO t VALUES (2)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(other, "SELECT group_concat(v) FROM t", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  // "2" alone shows the pending value 1 was rolled back.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "2");
  sqlite3_finalize(s);
  sqlite3_close(other);
}

TEST_F(PoolTest, StatementCacheReusesAndKeepsAtMostItsSize) {
  auto p = pool();
  auto lease = p->acquire();
  sqlite3_stmt* first = lease->prepare_cached("SELECT 1").stmt;
  EXPECT_EQ(lease->prepare_cached("SELECT 1").stmt, first);
  // Adds 150 more distinct statements, 151 in all, so the cache must drop some to stay at 100.
  for (int i = 0; i < 150; ++i) lease->prepare_cached("SELECT " + std::to_string(i + 2));
  EXPECT_EQ(lease->cached_statements(), 100u);
  // A statement that may have been evicted can still be prepared again.
  EXPECT_NE(lease->prepare_cached("SELECT 151").stmt, nullptr);
}

// The busy timeout is a handler of our own (an interrupt ends its wait); the statement tests
// show it waiting and giving up.
TEST_F(PoolTest, EveryConnectionHasForeignKeysOn) {
  auto p = pool();
  auto lease = p->acquire();
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(lease->handle(), "PRAGMA foreign_keys", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), 1);
  sqlite3_finalize(s);
}

}  // namespace
