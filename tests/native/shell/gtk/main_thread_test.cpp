#include "shell/gtk/main_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Stands in for a GTK, WebKit or JavaScriptCore release function: notes where it ran.
std::vector<std::thread::id> released_on;
void release(int*) { released_on.push_back(std::this_thread::get_id()); }
using Ref = shell::gtk::MainOwned<int, release>;

TEST(MainThread, ReferencesDroppedAnywhereAreReleasedOnTheMainThreadAndOnlyWhileTheLoopRuns) {
  shell::gtk::mark_main_thread();
  int objects[3] = {};
  // A reply settled on a worker drops its references there.
  std::thread([ref = Ref(&objects[0])]() mutable { ref.reset(); }).join();
  EXPECT_TRUE(released_on.empty()) << "released on the thread that dropped it";
  while (released_on.empty()) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(released_on, std::vector<std::thread::id>{std::this_thread::get_id()});

  // Once the loop has ended, neither work dropped unrun nor the main thread itself calls in.
  std::thread([ref = Ref(&objects[1])]() mutable { shell::gtk::run_on_main([ref = std::move(ref)] {}); }).join();
  shell::gtk::main_loop_ended();
  std::thread([ref = Ref(&objects[2])]() mutable { ref.reset(); }).join();
  // Refused on the worker, the work goes there, and its reference posts once more (and is refused).
  std::thread([ref = Ref(&objects[2])]() mutable { shell::gtk::run_on_main([ref = std::move(ref)] {}); }).join();
  Ref(&objects[2]).reset();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(released_on.size(), 1u) << "released after the loop's end";
}

}  // namespace
