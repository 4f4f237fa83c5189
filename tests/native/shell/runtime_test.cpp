#include "shell/runtime.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A call whose job is dropped unrun answers from the job's destructor: the stopped pool must
// destroy what it is handed, neither run it nor keep it.
TEST(Runtime, BlockingWorkRunsOffTheCallersThreadAndAStoppedPoolDropsItUnrun) {
  shell::Runtime rt(2, 2);
  std::promise<std::thread::id> ran;
  rt.spawn_blocking([&ran] { ran.set_value(std::this_thread::get_id()); });
  EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());
  rt.shutdown();
  auto held = std::make_shared<int>(0);
  bool ran_after = false;
  rt.spawn_blocking([held, &ran_after] { ran_after = true; });
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(ran_after);
}

TEST(Runtime, ShutdownRunsItsHooksOnceTheDevicePoolHasFinished) {
  shell::Runtime rt(1, 1, 1, 1);
  std::promise<void> release;
  auto held = release.get_future().share();
  std::vector<std::string> order;
  std::mutex mutex;
  const auto note = [&](std::string what) {
    std::lock_guard lock(mutex);
    order.push_back(std::move(what));
  };
  rt.spawn_device([&, held] {
    held.wait();
    note("device job");
  });
  rt.at_shutdown([&] { note("hook"); });
  std::thread stopper([&] { rt.shutdown(); });
  release.set_value();
  stopper.join();
  rt.shutdown();  // a second shutdown runs no hook again
  EXPECT_EQ(order, (std::vector<std::string>{"device job", "hook"}));
}
