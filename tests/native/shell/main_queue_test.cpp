/*
 * Tests MainQueue. It holds LoopTasks posted from any thread until drain runs them in posting
 * order, and calls its wake function once at the start of each batch. After close, post returns
 * false, and drain destroys whatever is pending without running it.
 */
#include "shell/main_queue.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(MainQueue, RunsPostedWorkOnlyFromTheLoopInOrderWakingOncePerBatch) {
  int wakes = 0;
  shell::MainQueue queue([&] { ++wakes; });
  std::vector<std::string> ran;
  std::thread poster([&] {
    for (const char* name : {"a", "b", "c"})
      EXPECT_TRUE(queue.post(shell::LoopTask([&ran, name] { ran.emplace_back(name); })));
  });
  poster.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs on the posting thread";
  // Three posts before any drain cause one wake; the post after the drain starts a new batch and
  // wakes again.
  EXPECT_EQ(wakes, 1);
  queue.drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
  queue.post(shell::LoopTask([&] { ran.emplace_back("d"); }));
  EXPECT_EQ(wakes, 2);
}

TEST(MainQueue, AfterTheLoopEndedWorkIsDroppedUnrunAndWaitersLearnIt) {
  shell::MainQueue queue([] {});
  bool ran = false;
  // A worker waits for a window the loop was to build (create_window): queued before the end...
  auto queued = std::make_shared<std::promise<int>>();
  auto queued_result = queued->get_future();
  queue.post(shell::LoopTask([queued, &ran] {
    ran = true;
    queued->set_value(1);
  }));
  // Dropping the test's own reference leaves the task the promise's only owner, so destroying the
  // task unrun breaks the promise.
  queued.reset();
  // ...or posted after it.
  queue.close();
  auto late = std::make_shared<std::promise<int>>();
  auto late_result = late->get_future();
  EXPECT_FALSE(queue.post(shell::LoopTask([late, &ran] {
    ran = true;
    late->set_value(2);
  })));
  late.reset();
  queue.drain();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(queue.closed());
  // A broken promise makes get throw future_error, which shows that both the queued task and the
  // refused one were destroyed without running.
  EXPECT_THROW(queued_result.get(), std::future_error);
  EXPECT_THROW(late_result.get(), std::future_error) << "the refused task was destroyed";
}

}  // namespace
