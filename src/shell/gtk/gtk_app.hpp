#pragma once
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/builder.hpp"
#include "shell/core.hpp"
#include "shell/gtk/gobject.hpp"
#include "shell/gtk/large_replies.hpp"
#include "shell/gtk/window.hpp"
#include "shell/runtime.hpp"

namespace shell::gtk {

// The application on GTK: the main loop, the runtime, the web context every view shares and
// the windows. The object lives until the process exits.
class GtkApp final : public Application, public AppHandle {
 public:
  GtkApp(ApplicationContext context, std::vector<PluginPtr> plugins, OperationTable commands);

  // Initialises GTK, the runtime and the web context, then the plugins (the main thread waits
  // for them). Throws ShellError.
  void build();
  [[noreturn]] void run() override;

  // ---- AppHandle ----
  std::optional<std::filesystem::path> app_data_dir() const override;
  const std::string& identifier() const override { return context_.identifier; }
  Runtime& runtime() override { return *runtime_; }
  std::optional<std::string> create_window(const WindowSpec& spec, std::function<void(WindowEvent)> listener) override;
  void emit(const std::string& event, const Json& payload) override;

  // ---- for the backend's parts (main thread) ----
  const ApplicationContext& context() const { return context_; }
  Core& core() { return core_; }
  Windows& windows() { return windows_; }
  WebKitWebContext* web_context() const { return web_context_.get(); }
  LargeReplies& large_replies() { return large_replies_; }
  bool automation() const { return automation_; }

  // The configured windows, once: when the loop is ready, or earlier when an automation session
  // asks for its window. A configured window that cannot be built ends the process.
  void create_configured_windows();
  // The last window is gone: the loop ends and the process exits with code 0.
  void quit();

 private:
  ApplicationContext context_;
  Core core_;
  std::unique_ptr<Runtime> runtime_;
  LargeReplies large_replies_;
  GObjectPtr<WebKitWebContext> web_context_;
  Windows windows_{*this};
  bool automation_ = false;
  bool configured_created_ = false;
  int exit_code_ = 0;
};

}  // namespace shell::gtk
