#include "shell/gtk/gtk_app.hpp"

#include <gtk/gtk.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <iostream>

#include "shell/gtk/automation.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/scheme.hpp"
#include "shell/gtk/web_rendering.hpp"
#include "shell/user_data_dir.hpp"

namespace shell {

// The backend's half of the builder: the application is made here.
std::unique_ptr<Application> Builder::build(ApplicationContext context) {
  auto app = std::make_unique<gtk::GtkApp>(std::move(context), std::move(plugins_), std::move(commands_));
  app->build();
  return app;
}

}  // namespace shell

namespace shell::gtk {

GtkApp::GtkApp(ApplicationContext context, std::vector<PluginPtr> plugins, OperationTable commands)
    : context_(std::move(context)), core_(context_, std::move(plugins), std::move(commands)) {}

void GtkApp::build() {
  choose_web_rendering();
  if (!gtk_init_check(nullptr, nullptr)) throw ShellError("failed to initialise GTK: no display available");
  mark_main_thread();
  automation_ = automation_requested();
  runtime_ = std::make_unique<Runtime>();

  web_context_ = adopt(webkit_web_context_new());
  if (const auto folder = web_process_module_folder()) {
    webkit_web_context_set_web_extensions_directory(web_context_.get(), folder->c_str());
    large_replies_.set_module_loaded(true);
  }
  serve_assets(web_context_.get(), context_.assets);
  if (automation_) enable_automation(web_context_.get(), *this);

  const Icon& icon = context_.default_window_icon;
  if (icon.width && icon.height && icon.rgba.size() == std::size_t(icon.width) * icon.height * 4) {
    // The pixels stay in the context, which outlives every window.
    const auto width = static_cast<int>(icon.width);
    const auto pixbuf = adopt(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, width,
                                                       static_cast<int>(icon.height), width * 4, nullptr, nullptr));
    gtk_window_set_default_icon(pixbuf.get());
  }

  core_.attach(&windows_, this);
  // Plugins set up on the runtime while the main thread waits.
  std::promise<void> done;
  auto fut = done.get_future();
  runtime_->spawn([&] {
    try {
      core_.initialize_plugins();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  try {
    fut.get();
  } catch (const std::exception& e) {
    throw ShellError(std::string("plugin initialisation failed: ") + e.what());
  }
}

void GtkApp::run() {
  run_when_idle([this] { create_configured_windows(); });
  gtk_main();
  // The loop ended because the last window is gone. Nothing touches GTK or WebKit from now on:
  // replies and window requests still queued, or settled later, are dropped. Plugins release
  // their resources (the SQL pools) before the process exits with the loop's code.
  main_loop_ended();
  core_.exit_plugins();
  runtime_->shutdown();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(exit_code_);
}

void GtkApp::create_configured_windows() {
  if (configured_created_) return;
  configured_created_ = true;
  for (const auto& w : context_.windows) {
    if (!w.create) continue;
    WindowSpec spec;
    spec.label = w.label;
    spec.url = w.url;
    spec.title = w.title;
    spec.width = w.width;
    spec.height = w.height;
    spec.resizable = w.resizable;
    spec.fullscreen = w.fullscreen;
    spec.focused = w.focused;
    spec.centered = w.centered;
    if (auto err = windows_.create(spec, nullptr, w.devtools)) {
      // "setup" as one word: whoever watches the program's output matches this line as it stands.
      std::cerr << "Failed to setup app: " << *err << std::endl;
      std::fflush(stdout);
      _exit(101);
    }
  }
}

void GtkApp::quit() {
  exit_code_ = 0;
  gtk_main_quit();
}

std::optional<std::filesystem::path> GtkApp::app_data_dir() const {
  const char* home = g_getenv("HOME");
  if (!home || !*home) {
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  return user_data_dir(g_getenv("XDG_DATA_HOME"), home, context_.identifier);
}

std::optional<std::string> GtkApp::create_window(const WindowSpec& spec, std::function<void(WindowEvent)> listener) {
  if (on_main_thread()) return windows_.create(spec, std::move(listener));
  // The work owns the promise: dropped unrun (the loop has ended), it breaks it, and this
  // thread answers instead of waiting forever.
  auto result = std::make_shared<std::promise<std::optional<std::string>>>();
  auto fut = result->get_future();
  run_on_main([this, result, spec, listener = std::move(listener)]() mutable {
    result->set_value(windows_.create(spec, std::move(listener)));
  });
  try {
    return fut.get();
  } catch (const std::future_error&) {
    return std::string(kShuttingDown);
  }
}

void GtkApp::emit(const std::string& event, const Json& payload) {
  run_on_main([this, event, payload] { core_.emit(event, payload); });
}

}  // namespace shell::gtk
