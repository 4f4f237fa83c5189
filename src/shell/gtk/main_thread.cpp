#include "shell/gtk/main_thread.hpp"

#include <cstdio>
#include <thread>

namespace shell::gtk {

namespace {

std::thread::id main_thread;

gboolean drain_queue(gpointer) {
  main_queue().drain();
  return G_SOURCE_REMOVE;
}

}  // namespace

void mark_main_thread() { main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread; }

MainQueue& main_queue() {
  // The source is always added, never run in place: g_main_context_invoke would run the work on
  // the calling thread whenever the loop is not running (before it starts, after it ends).
  static MainQueue queue([] { g_idle_add_full(G_PRIORITY_HIGH_IDLE, &drain_queue, nullptr, nullptr); });
  return queue;
}

void main_loop_ended() { main_queue().close(); }

bool main_loop_has_ended() { return main_queue().closed(); }

bool gtk_allowed(const char* operation) {
  if (!on_main_thread()) {
    std::fprintf(stderr, "plexadrome: %s was called off the main thread and refused\n", operation);
    return false;
  }
  return !main_loop_has_ended();
}

}  // namespace shell::gtk
