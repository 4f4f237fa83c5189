/*
 * Tests sql::WriteGate, which gives one writer a turn at a time and keeps the others in line until
 * a deadline passes or a stop flag ends their wait. enter takes or waits for the turn, leave hands
 * it on, waiting reports how many stand in line, and wake rouses waiters to recheck their stop
 * flag. The last test joins the gate to a connection pool: one lease holds the turn, and
 * interrupting the pool ends another lease's wait with SQLite's interrupted error.
 */
#include "sql/write_gate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sql/connection.hpp"
#include "sql/errors.hpp"
#include "sql/pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = sql::WriteGate::Clock;

// Waits for a condition another thread brings about.
template <class F>
bool eventually(F f) {
  // Polls every millisecond; the 60 s bound keeps a condition that never comes true from hanging
  // the test.
  const auto deadline = Clock::now() + 60s;
  while (!f()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(WriteGate, TurnsGoInTheOrderOfArrival) {
  sql::WriteGate gate;
  const std::atomic<bool> no_stop{false};
  // The main thread holds the turn first, so all five waiters line up behind it.
  ASSERT_TRUE(gate.enter(Clock::now() + 60s, no_stop));
  std::mutex order_mutex;
  std::vector<int> order;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 5; ++i) {
    waiters.emplace_back([&, i] {
      ASSERT_TRUE(gate.enter(Clock::now() + 60s, no_stop));
      {
        std::lock_guard lock(order_mutex);
        order.push_back(i);
      }
      gate.leave();
    });
    // The next one arrives only once this one stands in line.
    ASSERT_TRUE(eventually([&] { return gate.waiting() == std::size_t(i) + 1; }));
  }
  gate.leave();
  for (auto& t : waiters) t.join();
  // Waiter 0 lined up first, so it must enter first.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(WriteGate, AWaiterThatGivesUpLeavesTheLineMoving) {
  sql::WriteGate gate;
  const std::atomic<bool> no_stop{false};
  ASSERT_TRUE(gate.enter(Clock::now() + 60s, no_stop));
  // The turn is held and the deadline is 20 ms away, so enter gives up and returns false.
  EXPECT_FALSE(gate.enter(Clock::now() + 20ms, no_stop));
  std::atomic<bool> stop{false};
  auto stopped = std::async(std::launch::async, [&] { return gate.enter(Clock::now() + 60s, stop); });
  auto behind = std::async(std::launch::async, [&] {
    EXPECT_TRUE(eventually([&] { return gate.waiting() == 1; }));
    return gate.enter(Clock::now() + 60s, no_stop);
  });
  ASSERT_TRUE(eventually([&] { return gate.waiting() == 2; }));
  stop = true;
  // wake makes the waiter whose stop flag is set return false, while behind stays in line.
  gate.wake();
  EXPECT_FALSE(stopped.get());
  // The waiter ahead leaving must not pass the turn on while the main thread still holds it.
  EXPECT_EQ(behind.wait_for(50ms), std::future_status::timeout) << "entered while the turn was held";
  gate.leave();
  // Only leave hands the turn to behind.
  EXPECT_TRUE(behind.get());
  gate.leave();
}

// The link that ends a writer's wait at exit: interrupting the pool's lent connections.
TEST(WriteGate, AnInterruptedConnectionStopsWaitingForItsTurn) {
  char tmpl[] = "/tmp/plx-gate-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path file = fs::path(tmpl) / "g.db";
  sql::create_database_file(file, {});
  sql::PoolSettings settings;
  // The test keeps this pointer to read the waiting count of the gate the pool's connections use.
  settings.connection.write_gate = std::make_shared<sql::WriteGate>();
  {
    auto pool = sql::Pool::create(file, settings);
    auto holder = pool->acquire();
    holder->take_write_turn();
    auto waiter = std::async(std::launch::async, [&] {
      auto lease = pool->acquire();
      try {
        lease->take_write_turn();
        return std::string("got the turn");
      } catch (const sql::DatabaseError& e) {
        return std::string(e.what());
      }
    });
    ASSERT_TRUE(eventually([&] { return settings.connection.write_gate->waiting() == 1; }));
    pool->interrupt();
    // interrupt ends the lease's wait for its turn with SQLite's interrupted error, code 9.
    EXPECT_EQ(waiter.get(), "error returned from database: (code: 9) interrupted");
  }
  fs::remove_all(tmpl);
}

}  // namespace
