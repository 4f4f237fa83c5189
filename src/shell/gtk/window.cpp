#include "shell/gtk/window.hpp"

#include <cstdio>

#include "shell/gtk/bridge.hpp"
#include "shell/gtk/gtk_app.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/scheme.hpp"
#include "shell/window_label.hpp"

namespace shell::gtk {

namespace {

// Main thread only.
std::uint64_t last_page = 0;
void turn_page(WindowRecord& rec) { rec.page = ++last_page; }

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          WindowRecord*) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The windows never leave the application's own pages (a link in a slide included).
    if (!is_app_uri(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* on_create_view(WebKitWebView*, WebKitNavigationAction*, WindowRecord*) { return nullptr; }

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, WindowRecord*) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// The web view asks to be closed (a WebDriver close, for one): a close request like the
// window's own close button.
void on_view_close(WebKitWebView*, WindowRecord* rec) {
  if (rec->listener) rec->listener(WindowEvent::CloseRequested);
  gtk_widget_destroy(rec->window.get());
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, WindowRecord* rec) {
  if (rec->listener) rec->listener(WindowEvent::CloseRequested);
  return FALSE;  // never refuse a close
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended by the host";
  }
  return "ended";
}

// The page's web process is gone (killed, or crashed by the engine): the window would stay blank
// and every later call from it would be lost. It is loaded again at the same address, so the
// controller or display comes back on its own; a page that keeps taking its process down is
// left alone after a few tries.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, WindowRecord* rec) {
  turn_page(*rec);
  constexpr std::size_t kTries = 5;
  constexpr auto kWithin = std::chrono::minutes(1);
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(rec->web_process_ends, [&](auto t) { return now - t > kWithin; });
  rec->web_process_ends.push_back(now);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string address = is_app_uri(uri) ? std::string(uri) : rec->address;
  if (rec->web_process_ends.size() > kTries) {
    std::fprintf(stderr, "The web process of window %s %s again; not loading %s again\n", rec->label.c_str(),
                 termination_text(reason), address.c_str());
    return;
  }
  std::fprintf(stderr, "The web process of window %s %s; loading %s again\n", rec->label.c_str(),
               termination_text(reason), address.c_str());
  // Loaded once the signal is done, if the window is still there.
  run_when_idle([&windows = rec->app.windows(), label = rec->label, address] {
    if (WebKitWebView* v = windows.view(label)) webkit_web_view_load_uri(v, address.c_str());
  });
}

// The reload keys of the usual web view, F5 and Ctrl+R: an operator brings a board up to date
// after editing its game. Connected after the window's own handling, so only keys that neither
// GTK nor the page took reload (a page that prevents the key's default keeps it).
gboolean on_key_press(GtkWidget*, GdkEventKey* ev, WindowRecord* rec) {
  const guint mods = ev->state & gtk_accelerator_get_default_mod_mask();
  const bool f5 = ev->keyval == GDK_KEY_F5 && mods == 0;
  const bool ctrl_r = (ev->keyval == GDK_KEY_r || ev->keyval == GDK_KEY_R) && mods == GDK_CONTROL_MASK;
  if (!f5 && !ctrl_r) return FALSE;
  webkit_web_view_reload(rec->view.get());
  return TRUE;
}

// A committed load is another page: the calls of the one before are no longer its to answer.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, WindowRecord* rec) {
  if (event == WEBKIT_LOAD_COMMITTED) turn_page(*rec);
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* ev, WindowRecord* rec) {
  rec->fullscreen = (ev->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

}  // namespace

WindowRecord* Windows::find(const std::string& label) const {
  auto it = records_.find(label);
  return it == records_.end() ? nullptr : it->second.get();
}

WebKitWebView* Windows::view(const std::string& label) const {
  if (!gtk_allowed("Windows::view")) return nullptr;
  const WindowRecord* rec = find(label);
  return rec ? rec->view.get() : nullptr;
}

WebKitWebView* Windows::page_view(const std::string& label, std::uint64_t page) const {
  if (!gtk_allowed("Windows::page_view")) return nullptr;
  const WindowRecord* rec = find(label);
  return rec && rec->page == page ? rec->view.get() : nullptr;
}

std::optional<std::string> Windows::create(const WindowSpec& spec, std::function<void(WindowEvent)> listener,
                                           bool devtools) {
  if (!gtk_allowed("Windows::create")) return std::string(kShuttingDown);
  if (!is_valid_window_label(spec.label)) return std::string("runtime error: ") + kWindowLabelRule;
  if (records_.count(spec.label)) return window_label_in_use(spec.label);

  WindowRecord& rec =
      *records_.emplace(spec.label, std::make_unique<WindowRecord>(app_, spec.label, std::move(listener)))
           .first->second;

  turn_page(rec);
  rec.content = adopt(webkit_user_content_manager_new());
  rec.signals.push_back(install_bridge(rec));

  const auto settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), devtools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  if (g_strcmp0(g_getenv("PLEXADROME_PAGE_CONSOLE"), "1") == 0)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), TRUE);

  rec.view = retain(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context(), "user-content-manager", rec.content.get(), "settings",
      settings.get(), "is-controlled-by-automation", app_.automation() ? TRUE : FALSE, nullptr)));
  rec.window = retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = GTK_WINDOW(rec.window.get());
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(spec.width), static_cast<int>(spec.height));
  gtk_window_set_resizable(window, spec.resizable);
  if (spec.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(rec.view.get()));
  connect_signals(rec);
  if (spec.fullscreen) gtk_window_fullscreen(window);

  rec.address = std::string(kOrigin) + spec.url;
  webkit_web_view_load_uri(rec.view.get(), rec.address.c_str());
  gtk_widget_show_all(rec.window.get());
  if (spec.focused) {
    gtk_window_present(window);
    gtk_widget_grab_focus(GTK_WIDGET(rec.view.get()));
  }
  return std::nullopt;
}

void Windows::connect_signals(WindowRecord& rec) {
  WebKitWebView* view = rec.view.get();
  GtkWidget* window = rec.window.get();
  rec.signals.emplace_back(view, "decide-policy", &on_decide_policy, &rec);
  rec.signals.emplace_back(view, "create", &on_create_view, &rec);
  rec.signals.emplace_back(view, "permission-request", &on_permission_request, &rec);
  rec.signals.emplace_back(view, "close", &on_view_close, &rec);
  rec.signals.emplace_back(view, "web-process-terminated", &on_web_process_terminated, &rec);
  rec.signals.emplace_back(view, "load-changed", &on_load_changed, &rec);
  rec.signals.emplace_back(window, "delete-event", &on_delete_event, &rec);
  rec.signals.emplace_back(window, "destroy", &Windows::on_destroy, &rec);
  rec.signals.emplace_back(window, "window-state-event", &on_window_state, &rec);
  rec.signals.emplace_back(SignalConnection::After{}, window, "key-press-event", &on_key_press, &rec);
}

void Windows::on_destroy(GtkWidget*, WindowRecord* rec) {
  Windows& windows = rec->app.windows();
  if (rec->listener) rec->listener(WindowEvent::Destroyed);
  auto node = windows.records_.extract(rec->label);
  // The web view (and its content manager) may outlive this moment while its page shuts down:
  // nothing of theirs may reach the record once it is gone.
  rec->signals.clear();
  rec->app.core().window_destroyed(rec->label);
  // The record goes once GTK is done with this signal.
  run_when_idle([record = std::move(node.mapped())] {});
  if (windows.records_.empty()) rec->app.quit();
}

std::optional<bool> Windows::is_fullscreen(const std::string& label) {
  if (!gtk_allowed("Windows::is_fullscreen")) return std::nullopt;
  const WindowRecord* rec = find(label);
  if (!rec) return std::nullopt;
  return rec->fullscreen;
}

bool Windows::set_fullscreen(const std::string& label, bool value) {
  if (!gtk_allowed("Windows::set_fullscreen")) return false;
  WindowRecord* rec = find(label);
  if (!rec) return false;
  if (value)
    gtk_window_fullscreen(GTK_WINDOW(rec->window.get()));
  else
    gtk_window_unfullscreen(GTK_WINDOW(rec->window.get()));
  return true;
}

std::optional<std::string> Windows::title(const std::string& label) {
  if (!gtk_allowed("Windows::title")) return std::nullopt;
  const WindowRecord* rec = find(label);
  if (!rec) return std::nullopt;
  const char* t = gtk_window_get_title(GTK_WINDOW(rec->window.get()));
  return std::string(t ? t : "");
}

void Windows::deliver_event(const std::string& label, const std::string& event, const std::string& payload_json) {
  if (!gtk_allowed("Windows::deliver_event")) return;
  if (const WindowRecord* rec = find(label)) shell::gtk::deliver_event(rec->view.get(), event, payload_json);
}

}  // namespace shell::gtk
