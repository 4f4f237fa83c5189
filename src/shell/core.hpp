#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/context.hpp"
#include "shell/ipc.hpp"
#include "shell/plugin.hpp"

namespace shell {

class AppHandle;

// Answers whether it handled the request; an unhandled name gets "Command <name> not found".
using CommandHandler = std::function<bool(CommandRequest&)>;

// What the portable core needs of the window backend. Main thread only.
class WindowOps {
 public:
  virtual ~WindowOps() = default;
  virtual std::optional<bool> is_fullscreen(const std::string& label) = 0;  // none: no such window
  virtual bool set_fullscreen(const std::string& label, bool value) = 0;    // false: no such window
  virtual std::optional<std::string> title(const std::string& label) = 0;
  // Hands one event to the page of the window (as data, never as script text).
  virtual void deliver_event(const std::string& label, const std::string& event, const std::string& payload_json) = 0;
};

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

// Splits a page's call text {"cmd": name, "args": {...}} into name and arguments; refuses
// anything else with a reason.
struct ParsedCall {
  std::string name;
  Json args;
};
std::optional<ParsedCall> parse_call(std::string_view text, std::string& error);

// The routing core of the shell: grant check, plugin dispatch, command table.
class Core {
 public:
  Core(const ApplicationContext& context, std::vector<PluginPtr> plugins, CommandHandler handler);

  void attach(WindowOps* windows, AppHandle* app);
  void initialize_plugins();

  // Main thread. Settles req.reply exactly once, now or later.
  void dispatch(CommandRequest req);

  // Sends an event to every window that listens to it (main thread).
  void emit(const std::string& event, const Json& payload, const std::string* target = nullptr);

  void window_destroyed(const std::string& label);
  void exit_plugins();

  const ApplicationContext& context() const { return context_; }
  EventHub& events() { return events_; }

 private:
  bool handle_core_plugin(const std::string& plugin, const std::string& op, CommandRequest& req);

  const ApplicationContext& context_;
  std::map<std::string, PluginPtr> plugins_;
  std::vector<PluginPtr> order_;
  CommandHandler handler_;
  WindowOps* windows_ = nullptr;
  AppHandle* app_ = nullptr;
  EventHub events_;
};

}  // namespace shell
