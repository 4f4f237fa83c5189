#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/gtk/gobject.hpp"
#include "shell/window_ops.hpp"

namespace shell::gtk {

class GtkApp;

// The answer to a window request that comes once the loop has ended.
inline constexpr const char* kShuttingDown = "the application is shutting down";

// One open window: its toplevel, its web view and the view's content manager.
struct WindowRecord {
  WindowRecord(GtkApp& owner, std::string window_label, std::function<void(WindowEvent)> on_event)
      : app(owner), label(std::move(window_label)), listener(std::move(on_event)) {}

  GtkApp& app;
  const std::string label;
  GObjectPtr<GtkWidget> window;
  GObjectPtr<WebKitWebView> view;
  GObjectPtr<WebKitUserContentManager> content;
  std::string address;  // the page it was opened on (the origin included)
  // The page the view shows now: a number no other page of any window has had, taken anew when
  // the view commits a load and when its web process ends. A call's answer goes to its page only.
  std::uint64_t page = 0;
  bool fullscreen = false;
  std::vector<std::chrono::steady_clock::time_point> web_process_ends;  // the recent ones
  std::function<void(WindowEvent)> listener;
  // Declared last, so dropped first: no handler outlives the objects above.
  std::vector<SignalConnection> signals;
};

// The windows by label. The map owns each record while its window lives. Main thread only.
class Windows final : public WindowOps {
 public:
  explicit Windows(GtkApp& app) : app_(app) {}

  // Check and insert of the label happen here, in one step. Answers the shell's error text when
  // the label is refused or in use.
  std::optional<std::string> create(const WindowSpec& spec, std::function<void(WindowEvent)> listener,
                                    bool devtools = false);
  // The web view of the window (nullptr: no such window).
  WebKitWebView* view(const std::string& label) const;
  // The same while the window still shows that page (nullptr: the window or the page is gone).
  WebKitWebView* page_view(const std::string& label, std::uint64_t page) const;

  std::optional<bool> is_fullscreen(const std::string& label) override;
  bool set_fullscreen(const std::string& label, bool value) override;
  std::optional<std::string> title(const std::string& label) override;
  void deliver_event(const std::string& label, const std::string& event, const std::string& payload_json) override;

 private:
  WindowRecord* find(const std::string& label) const;
  void connect_signals(WindowRecord& rec);
  static void on_destroy(GtkWidget* widget, WindowRecord* rec);

  GtkApp& app_;
  std::map<std::string, std::unique_ptr<WindowRecord>> records_;
};

}  // namespace shell::gtk
