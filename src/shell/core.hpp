#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.hpp"
#include "shell/ipc.hpp"
#include "shell/operation.hpp"
#include "shell/plugin.hpp"
#include "shell/window_ops.hpp"

namespace shell {

class AppHandle;
class AppPlugin;
class EventPlugin;
class WindowPlugin;

// Splits a page's call text {"cmd": name, "args": {...}} into name and arguments; refuses
// anything else with a reason.
struct ParsedCall {
  std::string name;
  Json args;
};
std::optional<ParsedCall> parse_call(std::string_view text, std::string& error);

// The routing core of the shell: grant check, plugin dispatch (the shell's own event, window
// and app plugins, then the registered ones), the application's command table.
class Core {
 public:
  Core(const ApplicationContext& context, std::vector<PluginPtr> plugins, OperationTable commands);
  ~Core();

  void attach(WindowOps* windows, AppHandle* app);
  void initialize_plugins();

  // Main thread. Settles req.reply exactly once, now or later.
  void dispatch(CommandRequest req);

  // Sends an event to every window that listens to it (main thread).
  void emit(const std::string& event, const Json& payload);

  void window_destroyed(const std::string& label);
  void exit_plugins();

  const ApplicationContext& context() const { return context_; }

 private:
  Plugin* find_plugin(const std::string& name, bool& known) const;

  const ApplicationContext& context_;
  std::shared_ptr<EventPlugin> event_;
  std::shared_ptr<WindowPlugin> window_;
  std::shared_ptr<AppPlugin> app_plugin_;
  std::map<std::string, PluginPtr> plugins_;
  std::vector<PluginPtr> order_;  // registered plugins, in registration order
  OperationTable commands_;
  AppHandle* app_ = nullptr;
};

}  // namespace shell
