#pragma once
#include <webkit2/webkit2.h>

namespace shell::gtk {

class GtkApp;

// WebDriver automation, for tests only: asked for with PLEXADROME_AUTOMATION=1.
bool automation_requested();

// Allows automation on the web context. A session that starts gets the application's name and
// version, and the web view of window "main" when it asks for one.
void enable_automation(WebKitWebContext* context, GtkApp& app);

}  // namespace shell::gtk
