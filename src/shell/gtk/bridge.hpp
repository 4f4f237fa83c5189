#pragma once
#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/gobject.hpp"

namespace shell::gtk {

struct WindowRecord;

// The page side of the bridge for one window: the raw transport that web/shell/ipc.ts builds
// its API on.
std::string bridge_script(const std::string& label);

// Sets up the bridge on the window's content manager: the script, injected before the page's
// own, and the message handler whose every call is answered exactly once through WebKit's reply.
SignalConnection install_bridge(WindowRecord& rec);

// Hands one event to the page of the view, as data (never spliced into script text).
void deliver_event(WebKitWebView* view, const std::string& event, const std::string& payload_json);

}  // namespace shell::gtk
