#include "shell/thread_name.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <thread>

namespace {

std::string name_given(const std::string& name) {
  std::string seen;
  std::thread([&] {
    shell::name_this_thread(name);
    char buf[64] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    seen = buf;
  }).join();
  return seen;
}

// Linux refuses a name over 15 bytes outright, which would leave the thread unnamed.
TEST(ThreadName, LongNamesAreCutToWhatLinuxKeeps) {
  EXPECT_EQ(name_given("plx-sql-reaper"), "plx-sql-reaper");
  EXPECT_EQ(name_given("gen-app-context"), "gen-app-context");
  EXPECT_EQ(name_given("plx-blocking-15-and-more"), "plx-blocking-15");
}

}  // namespace
