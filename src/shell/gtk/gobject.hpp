#pragma once
// Ownership of GLib objects: owned references released by their own function, and signal
// handlers whose wiring the compiler checks.
#include <glib-object.h>

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace shell::gtk {

template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};

// An owned reference of a boxed or plain GLib type, e.g. Owned<GBytes, g_bytes_unref>.
template <class T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

// One owned reference of a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, FreeWith<g_object_unref>>;

// Takes over the reference the caller holds (what a _new function answers).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Takes a reference of our own; a floating one (a widget not yet in a container) becomes ours.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref_sink(object)));
}

namespace detail {

template <class F>
struct Handler;
template <class R, class... Args>
struct Handler<R (*)(Args...)> {
  static_assert(sizeof...(Args) >= 2, "a signal handler takes the instance first and the data last");
  using Instance = std::tuple_element_t<0, std::tuple<Args...>>;
  using Data = std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>;
};

template <class Instance, class Fn, class Data>
gulong checked_connect(Instance* instance, const char* signal, Fn handler, Data* data,
                       GConnectFlags flags = static_cast<GConnectFlags>(0)) {
  using H = Handler<Fn>;
  static_assert(std::is_same_v<typename H::Instance, Instance*>, "the handler is for another kind of object");
  static_assert(std::is_same_v<typename H::Data, Data*>, "the handler expects other data");
  return g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), data, nullptr, flags);
}

}  // namespace detail

// Connects a handler for as long as the instance lives (the instance's owner outlives the data).
// The handler's first parameter is the instance's type and its last the data's type, both
// checked here instead of cast from gpointer in every handler.
template <class Instance, class Fn, class Data>
void connect_for_life(Instance* instance, const char* signal, Fn handler, Data* data) {
  detail::checked_connect(instance, signal, handler, data);
}

// One connected handler, disconnected when the connection is dropped. The same checks as
// connect_for_life. The instance must outlive the connection: hold a reference to it.
class SignalConnection {
 public:
  template <class Instance, class Fn, class Data>
  SignalConnection(Instance* instance, const char* signal, Fn handler, Data* data)
      : instance_(G_OBJECT(instance)), id_(detail::checked_connect(instance, signal, handler, data)) {}
  // Runs after the object's own handler of the signal (G_CONNECT_AFTER).
  struct After {};
  template <class Instance, class Fn, class Data>
  SignalConnection(After, Instance* instance, const char* signal, Fn handler, Data* data)
      : instance_(G_OBJECT(instance)), id_(detail::checked_connect(instance, signal, handler, data, G_CONNECT_AFTER)) {}
  SignalConnection(SignalConnection&& other) noexcept
      : instance_(std::exchange(other.instance_, nullptr)), id_(std::exchange(other.id_, 0)) {}
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      instance_ = std::exchange(other.instance_, nullptr);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    if (instance_ && id_ && g_signal_handler_is_connected(instance_, id_)) g_signal_handler_disconnect(instance_, id_);
    instance_ = nullptr;
    id_ = 0;
  }

 private:
  GObject* instance_ = nullptr;
  gulong id_ = 0;
};

}  // namespace shell::gtk
