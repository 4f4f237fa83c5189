#include "shell/runtime.hpp"

#include <gtest/gtest.h>

#include <future>

TEST(Runtime, BlockingWorkAnswersAndAStoppedPoolFailsInsteadOfHanging) {
  shell::Runtime rt(2, 2);
  EXPECT_EQ(rt.run_blocking([] { return 41 + 1; }), 42);
  rt.shutdown();
  EXPECT_THROW(rt.run_blocking([] { return 1; }), std::future_error);
}
