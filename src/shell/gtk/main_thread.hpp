#pragma once
// The main thread: where every GTK and WebKit call happens, and only while the loop runs.
#include <glib.h>

#include <memory>
#include <type_traits>
#include <utility>

#include "shell/main_queue.hpp"

namespace shell::gtk {

// Called once, by the thread that will run the loop.
void mark_main_thread();
bool on_main_thread();

// Called on the main thread once the loop has ended: work still queued for it, and work posted
// later, is dropped unrun.
void main_loop_ended();
bool main_loop_has_ended();

// True on the main thread while the loop has not ended. Otherwise false; a call off the main
// thread is a fault of the caller's and is reported on standard error, naming `operation`.
bool gtk_allowed(const char* operation);

MainQueue& main_queue();

// Runs fn on the main thread: at once when already there, else from the loop (never on the
// calling thread). Dropped unrun once the loop has ended. fn may own move-only things; anything
// it owns that must be released on the main thread is held through MainOwned.
template <class F>
void run_on_main(F&& fn) {
  if (on_main_thread()) {
    if (!main_loop_has_ended()) fn();
    return;
  }
  main_queue().post(LoopTask(std::forward<F>(fn)));
}

namespace detail {
template <class Fn>
gboolean call_once(gpointer data) {
  (*static_cast<Fn*>(data))();
  return G_SOURCE_REMOVE;
}
template <class Fn>
void destroy(gpointer data) {
  delete static_cast<Fn*>(data);
}
}  // namespace detail

// Runs fn at the loop's next idle turn, after the signal being handled is done. Main thread only.
template <class F>
void run_when_idle(F&& fn) {
  using Fn = std::decay_t<F>;
  if (!gtk_allowed("run_when_idle")) return;
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &detail::call_once<Fn>, new Fn(std::forward<F>(fn)), &detail::destroy<Fn>);
}

// Releases a GTK or WebKit reference on the main thread, from wherever the owner goes. Once the
// loop has ended the reference is left to the process's exit: WebKit is not called then.
template <auto Free>
struct FreeOnMain {
  template <class T>
  void operator()(T* p) const {
    if (on_main_thread()) {
      if (!main_loop_has_ended()) Free(p);
      return;
    }
    run_on_main([p] { Free(p); });
  }
};

template <class T, auto Free>
using MainOwned = std::unique_ptr<T, FreeOnMain<Free>>;

}  // namespace shell::gtk
