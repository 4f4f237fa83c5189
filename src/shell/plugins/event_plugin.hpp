#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "shell/json.hpp"
#include "shell/plugin.hpp"

namespace shell {

class WindowOps;

// Which windows listen to which events. Any thread.
class EventHub {
 public:
  void listen(const std::string& label, const std::string& event, std::uint64_t handler);
  void unlisten(const std::string& label, const std::string& event, std::uint64_t handler);
  void forget_window(const std::string& label);
  // Labels with at least one listener of the event (optionally only the target label).
  std::vector<std::string> listeners_of(const std::string& event, const std::string* only = nullptr) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::set<std::uint64_t>>> by_window_;
};

// The "event" plugin: emit, emit_to, listen, unlisten. An event emitted in any window reaches
// every listener of that name in every window, the sender's own included.
class EventPlugin final : public TablePlugin {
 public:
  EventPlugin();
  void attach(WindowOps* windows) { windows_ = windows; }

  // Sends an event to every window that listens to it, or only to the target (main thread).
  void emit(const std::string& event, const Json& payload, const std::string* target = nullptr);

  void on_window_destroyed(const std::string& label) override { hub_.forget_window(label); }

 private:
  EventHub hub_;
  WindowOps* windows_ = nullptr;
};

}  // namespace shell
