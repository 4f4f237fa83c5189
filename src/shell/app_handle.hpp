#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/json.hpp"

namespace shell {

class Runtime;

enum class WindowEvent { CloseRequested, Destroyed, Resized, Moved, Focused };

struct WindowSpec {
  std::string label;
  std::string url;  // an application page address such as "viewer.html?mode=display"
  std::string title;
  double width = 1024;
  double height = 800;
  bool resizable = true;
  bool fullscreen = false;
  bool focused = true;
  bool centered = false;
};

// What commands and plugins may ask of the running application. Every operation may be
// called from a worker thread; GTK work is carried out on the main thread.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // The per-user folder of user_data_dir (shell/user_data_dir.hpp); only found, never created
  // here.
  virtual std::optional<std::filesystem::path> app_data_dir() const = 0;
  virtual const std::string& identifier() const = 0;
  virtual Runtime& runtime() = 0;

  // Builds a window on the main thread and waits for the outcome (call from a worker, never
  // from the main thread). Answers the shell's error text on failure. The listener runs on
  // the main thread for the window's events.
  virtual std::optional<std::string> create_window(const WindowSpec& spec,
                                                   std::function<void(WindowEvent)> listener) = 0;

  // Delivers an application event to every listener of that name in every window.
  virtual void emit(const std::string& event, const Json& payload) = 0;
};

}  // namespace shell
