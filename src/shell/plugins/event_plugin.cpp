/*
 * Tracks which windows listen to which events and routes emitted events to them. EventHub keeps,
 * under one mutex, a map from window label to event name to handler ids. EventPlugin's listen and
 * unlisten commands edit that map for the calling window. emit asks the hub for matching labels
 * and hands each of them the payload through WindowOps. emit does nothing until attach has
 * supplied the window backend, and a destroyed window's entries are dropped from the hub.
 */
#include "shell/plugins/event_plugin.hpp"

#include "shell/command_args.hpp"
#include "shell/window_ops.hpp"

namespace shell {

void EventHub::listen(const std::string& label, const std::string& event, std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  // operator[] creates the label and event entries on first use, and the set keeps a repeated
  // handler id only once.
  by_window_[label][event].insert(handler);
}

void EventHub::unlisten(const std::string& label, const std::string& event, std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  auto w = by_window_.find(label);
  if (w == by_window_.end()) return;
  auto e = w->second.find(event);
  if (e == w->second.end()) return;
  e->second.erase(handler);
  // Empty entries are pruned because listeners_of counts an event as heard whenever its entry
  // exists, even with no handlers left.
  if (e->second.empty()) w->second.erase(e);
  if (w->second.empty()) by_window_.erase(w);
}

void EventHub::forget_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  by_window_.erase(label);
}

std::vector<std::string> EventHub::listeners_of(const std::string& event, const std::string* only) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [label, events] : by_window_) {
    // A non-null `only` limits the answer to that one label; results come in label order, since
    // the map is sorted.
    if (only && label != *only) continue;
    if (events.count(event)) out.push_back(label);
  }
  return out;
}

EventPlugin::EventPlugin()
    : TablePlugin("event", {
                               {"emit",
                                [this](CommandRequest& r) -> Json {
                                  auto event = read_arg<std::string>(r, "event");
                                  auto payload = read_arg<AnyJson>(r, "payload");
                                  emit(event, payload.value);
                                  return nullptr;
                                },
                                RunsOn::main_thread},
                               {"emit_to",
                                [this](CommandRequest& r) -> Json {
                                  auto target = read_arg<std::string>(r, "target");
                                  auto event = read_arg<std::string>(r, "event");
                                  auto payload = read_arg<AnyJson>(r, "payload");
                                  emit(event, payload.value, &target);
                                  return nullptr;
                                },
                                RunsOn::main_thread},
                               {"listen",
                                [this](CommandRequest& r) -> Json {
                                  auto event = read_arg<std::string>(r, "event");
                                  // The id is read as 32-bit and widened into the hub's 64-bit
                                  // set; the same id is returned to the caller.
                                  auto handler = read_arg<std::uint32_t>(r, "handler");
                                  hub_.listen(r.window.label, event, handler);
                                  return handler;
                                },
                                RunsOn::main_thread},
                               {"unlisten",
                                [this](CommandRequest& r) -> Json {
                                  auto event = read_arg<std::string>(r, "event");
                                  // unlisten names the handler "eventId": it is the id that listen
                                  // returned.
                                  auto id = read_arg<std::uint32_t>(r, "eventId");
                                  hub_.unlisten(r.window.label, event, id);
                                  return nullptr;
                                },
                                RunsOn::main_thread},
                           }) {}

void EventPlugin::emit(const std::string& event, const Json& payload, const std::string* target) {
  // Without an attached backend there is nowhere to deliver, so the event is dropped silently.
  if (!windows_) return;
  // Invalid UTF-8 in payload strings is replaced instead of throwing, and the text is built once
  // for all recipients.
  const std::string text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The labels are copied out of the hub first, so its lock is not held while a window is called.
  for (const auto& label : hub_.listeners_of(event, target)) windows_->deliver_event(label, event, text);
}

}  // namespace shell
