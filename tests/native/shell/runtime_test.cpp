#include "shell/runtime.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(Runtime, BlockingWorkAnswersAndAStoppedPoolFailsInsteadOfHanging) {
  shell::Runtime rt(2, 2);
  EXPECT_EQ(rt.run_blocking([] { return 41 + 1; }), 42);
  rt.shutdown();
  EXPECT_THROW(rt.run_blocking([] { return 1; }), std::future_error);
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
