#pragma once
// The main thread: where every GTK and WebKit call happens.
#include <glib.h>

#include <type_traits>
#include <utility>

namespace shell::gtk {

// Called once, by the thread that will run the loop.
void mark_main_thread();
bool on_main_thread();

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

// Runs fn on the main thread: at once when already there, else from the loop. fn may own
// move-only things (references that must be released on the main thread).
template <class F>
void run_on_main(F&& fn) {
  using Fn = std::decay_t<F>;
  g_main_context_invoke_full(nullptr, G_PRIORITY_HIGH_IDLE, &detail::call_once<Fn>, new Fn(std::forward<F>(fn)),
                             &detail::destroy<Fn>);
}

// Runs fn at the loop's next idle turn, after the signal being handled is done.
template <class F>
void run_when_idle(F&& fn) {
  using Fn = std::decay_t<F>;
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &detail::call_once<Fn>, new Fn(std::forward<F>(fn)), &detail::destroy<Fn>);
}

}  // namespace shell::gtk
