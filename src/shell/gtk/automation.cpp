/*
 * Wires WebDriver automation into WebKit. Once allowed on the web context, each started session
 * gets the product name and version, and a handler that supplies window "main"'s view.
 */
#include "shell/gtk/automation.hpp"

#include <cstdio>

#include "shell/gtk/gobject.hpp"
#include "shell/gtk/gtk_app.hpp"

namespace shell::gtk {

namespace {

WebKitWebView* on_create_view(WebKitAutomationSession*, GtkApp* app) {
  // A session can start before the loop's first idle turn: the configured windows come first.
  app->create_configured_windows();
  return app->windows().view("main");
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, GtkApp* app) {
  const Owned<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), app->context().product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Parts that do not parse stay 0: "1.4.2" gives 1, 4, 2, while "1.x" gives 1, 0, 0.
  std::sscanf(app->context().version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info.get(), major, minor, micro);
  webkit_automation_session_set_application_info(session, info.get());
  connect_for_life(session, "create-web-view", &on_create_view, app);
}

}  // namespace

// Only the exact value "1" turns it on. g_strcmp0 takes an unset variable as null, which never
// matches.
bool automation_requested() { return g_strcmp0(g_getenv("PLEXADROME_AUTOMATION"), "1") == 0; }

void enable_automation(WebKitWebContext* context, GtkApp& app) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  connect_for_life(context, "automation-started", &on_automation_started, &app);
}

}  // namespace shell::gtk
