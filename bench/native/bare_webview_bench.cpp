// The baseline of the IPC and start-up benchmarks: the least a WebKitGTK program can do.
// One window, pages read from a folder through a custom scheme, one script-message handler
// that answers every message with a fixed reply, and WebDriver automation like the host's.
//
//   BARE_DIST=/path/to/dist bare_webview_bench      (normally started by WebKitWebDriver)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

namespace {

// The one view the program makes; on_create_web_view returns it, so a WebDriver session drives the
// window on screen instead of opening another.
WebKitWebView* g_view = nullptr;
std::string g_dist;

// Picks the type by the path's suffix, with case counting: "/app.JS" matches nothing and is sent
// as application/octet-stream, like any other unknown suffix.
const char* content_type(const std::string& path) {
  auto ends = [&](const char* s) {
    // The size test comes first so that the start offset given to compare cannot wrap below zero
    // when the path is shorter than the suffix.
    return path.size() >= strlen(s) && path.compare(path.size() - strlen(s), std::string::npos, s) == 0;
  };
  if (ends(".html")) return "text/html";
  if (ends(".js")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  return "application/octet-stream";
}

// Maps the request's path onto the g_dist folder. An empty path or "/" becomes /index.html, and a
// file that cannot be read is answered with index.html served as text/html.
void on_scheme(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  std::string file = g_dist + path;
  gchar* data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(file.c_str(), &data, &len, nullptr)) {
    g_file_get_contents((g_dist + "/index.html").c_str(), &data, &len, nullptr);
    path = "/index.html";
  }
  // The stream takes over the buffer and frees it with g_free once read, so data is not freed
  // here.
  GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(len), g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(len));
  webkit_uri_scheme_response_set_content_type(response, content_type(path));
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request holds what it needs once finished, so both local references are dropped.
  g_object_unref(response);
  g_object_unref(stream);
}

// The message's content is never looked at: every message gets the same JSON text, sent back as a
// JavaScript string and not as an object. Returning TRUE marks the reply as handled.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* answer =
      jsc_value_new_string(jsc_value_get_context(value), R"({"ok":true,"value":"Hello, Ada! Welcome to Plexadrome!"})");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) { return g_view; }

// Gives the session the name and version it reports to the WebDriver client, then makes every
// new-window request land on g_view.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

// BARE_DIST defaults to "dist" under the working folder. Automation is switched on only when
// PLEXADROME_AUTOMATION is exactly "1".
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* dist = g_getenv("BARE_DIST");
  g_dist = dist ? dist : "dist";
  bool automation = g_strcmp0(g_getenv("PLEXADROME_AUTOMATION"), "1") == 0;

  WebKitWebContext* ctx = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(ctx, "bare", on_scheme, nullptr, nullptr);
  WebKitSecurityManager* sec = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(sec, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, "bare");
  if (automation) {
    webkit_web_context_set_automation_allowed(ctx, TRUE);
    g_signal_connect(ctx, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  // The "::bare" detail limits the handler to messages posted to the "bare" handler name
  // registered below.
  g_signal_connect(ucm, "script-message-with-reply-received::bare", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "bare", nullptr);
  // is-controlled-by-automation can only be set when the view is built, so the flag goes in here.
  g_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", ucm,
                                        "is-controlled-by-automation", automation, nullptr));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(g_view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // A page's window.close() destroys the window, and its destroy handler then ends gtk_main.
  g_signal_connect(g_view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer w) { gtk_widget_destroy(GTK_WIDGET(w)); }),
                   window);
  webkit_web_view_load_uri(g_view, "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
