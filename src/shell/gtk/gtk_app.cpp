// The GTK 3 / WebKitGTK 4.1 backend of the shell: windows by label, the asset scheme, the
// script-message bridge, event delivery and WebDriver automation.
#include <gtk/gtk.h>
#include <pwd.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <map>
#include <thread>

#include "shell/app_handle.hpp"
#include "shell/builder.hpp"
#include "shell/core.hpp"
#include "shell/runtime.hpp"
#include "shell/window_label.hpp"

namespace shell {
namespace {

constexpr const char* kScheme = "plexadrome";
constexpr const char* kOrigin = "plexadrome://localhost/";
constexpr const char* kMessageHandler = "plexadrome";

// Runs fn on the main thread (at once when already there).
void run_on_main(std::function<void()> fn) {
  auto* heap = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_HIGH_IDLE,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool is_app_uri(const char* uri) { return uri && g_str_has_prefix(uri, kOrigin); }

// The bridge's page side: a raw transport only; web/shell/ipc.ts builds the API on it.
std::string bridge_script(const std::string& label) {
  std::string label_json = Json(label).dump(-1, ' ', true);
  return "(() => {\n"
         "  const handler = window.webkit.messageHandlers." +
         std::string(kMessageHandler) +
         ";\n"
         "  const sinks = new Set();\n"
         "  const api = {\n"
         "    label: " + label_json + ",\n"
         "    post: (message) => handler.postMessage(message),\n"
         "    subscribe: (fn) => { sinks.add(fn); },\n"
         "    __deliver: (event, payload) => {\n"
         "      for (const fn of sinks) { try { fn(event, payload); } catch (e) { console.error(e); } }\n"
         "    },\n"
         "  };\n"
         "  Object.defineProperty(window, '__plexadromeIpc', { value: Object.freeze(api) });\n"
         "})();\n";
}

class GtkApp;

struct WindowRec {
  GtkApp* app = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* ucm = nullptr;
  bool fullscreen = false;
  std::function<void(WindowEvent)> listener;
};

// A reply to one script message, settled on the main thread.
class ScriptReply final : public Reply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* ctx)
      : reply_(webkit_script_message_reply_ref(reply)), ctx_(JSC_CONTEXT(g_object_ref(ctx))) {}
  ~ScriptReply() override {
    if (!settled()) reject("the host dropped this call without an answer");
    // deliver() took over the references when it ran.
    if (reply_) release(reply_, ctx_);
  }

 protected:
  void deliver(std::string envelope) override {
    WebKitScriptMessageReply* reply = reply_;
    JSCContext* ctx = ctx_;
    reply_ = nullptr;
    ctx_ = nullptr;
    run_on_main([reply, ctx, envelope = std::move(envelope)] {
      JSCValue* v = jsc_value_new_string(ctx, envelope.c_str());
      webkit_script_message_reply_return_value(reply, v);
      g_object_unref(v);
      release(reply, ctx);
    });
  }

 private:
  static void release(WebKitScriptMessageReply* reply, JSCContext* ctx) {
    run_on_main([reply, ctx] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(ctx);
    });
  }
  WebKitScriptMessageReply* reply_;
  JSCContext* ctx_;
};

class GtkApp final : public Application, public WindowOps, public AppHandle {
 public:
  GtkApp(ApplicationContext context, std::vector<PluginPtr> plugins, OperationTable commands)
      : context_(std::move(context)), core_(context_, std::move(plugins), std::move(commands)) {}

  void build() {
    if (!gtk_init_check(nullptr, nullptr)) throw ShellError("failed to initialise GTK: no display available");
    main_thread_ = std::this_thread::get_id();
    automation_ = g_strcmp0(g_getenv("PLEXADROME_AUTOMATION"), "1") == 0;
    runtime_ = std::make_unique<Runtime>();

    web_context_ = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(web_context_, kScheme, &GtkApp::on_scheme_request, this, nullptr);
    WebKitSecurityManager* sec = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(sec, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, kScheme);
    if (automation_) {
      webkit_web_context_set_automation_allowed(web_context_, TRUE);
      g_signal_connect(web_context_, "automation-started", G_CALLBACK(&GtkApp::on_automation_started), this);
    }

    const Icon& icon = context_.default_window_icon;
    if (icon.width && icon.height && icon.rgba.size() == std::size_t(icon.width) * icon.height * 4) {
      GdkPixbuf* pb = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                               icon.height, icon.width * 4, nullptr, nullptr);
      gtk_window_set_default_icon(pb);
      g_object_unref(pb);
    }

    core_.attach(this, this);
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

  [[noreturn]] void run() override {
    g_idle_add(
        [](gpointer self) -> gboolean {
          static_cast<GtkApp*>(self)->on_loop_ready();
          return G_SOURCE_REMOVE;
        },
        this);
    gtk_main();
    // The loop ended because the last window is gone: plugins release their resources
    // (the SQL pools) before the process exits with the loop's code.
    core_.exit_plugins();
    runtime_->shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(exit_code_);
  }

  // ---- AppHandle ----
  std::optional<std::filesystem::path> app_data_dir() const override {
    const char* home = g_getenv("HOME");
    if (!home || !*home) {
      if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    return user_data_dir(g_getenv("XDG_DATA_HOME"), home, context_.identifier);
  }
  const std::string& identifier() const override { return context_.identifier; }
  Runtime& runtime() override { return *runtime_; }

  std::optional<std::string> create_window(const WindowSpec& spec,
                                           std::function<void(WindowEvent)> listener) override {
    if (std::this_thread::get_id() == main_thread_) return create_window_now(spec, std::move(listener));
    std::promise<std::optional<std::string>> result;
    auto fut = result.get_future();
    run_on_main([&] { result.set_value(create_window_now(spec, std::move(listener))); });
    return fut.get();
  }

  void emit(const std::string& event, const Json& payload) override {
    run_on_main([this, event, payload] { core_.emit(event, payload); });
  }

  // ---- WindowOps ----
  std::optional<bool> is_fullscreen(const std::string& label) override {
    auto* w = find(label);
    if (!w) return std::nullopt;
    return w->fullscreen;
  }
  bool set_fullscreen(const std::string& label, bool value) override {
    auto* w = find(label);
    if (!w) return false;
    if (value) gtk_window_fullscreen(GTK_WINDOW(w->window));
    else gtk_window_unfullscreen(GTK_WINDOW(w->window));
    return true;
  }
  std::optional<std::string> title(const std::string& label) override {
    auto* w = find(label);
    if (!w) return std::nullopt;
    const char* t = gtk_window_get_title(GTK_WINDOW(w->window));
    return std::string(t ? t : "");
  }
  void deliver_event(const std::string& label, const std::string& event, const std::string& payload_json) override {
    auto* w = find(label);
    if (!w) return;
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&b, "{sv}", "event", g_variant_new_string(event.c_str()));
    g_variant_builder_add(&b, "{sv}", "payload", g_variant_new_string(payload_json.c_str()));
    webkit_web_view_call_async_javascript_function(
        w->view, "window.__plexadromeIpc && window.__plexadromeIpc.__deliver(event, payload);", -1,
        g_variant_builder_end(&b), nullptr, nullptr, nullptr, nullptr, nullptr);
  }

 private:
  WindowRec* find(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second;
  }

  void on_loop_ready() {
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
      if (auto err = create_window_now(spec, nullptr, w.devtools)) {
        std::cerr << "Failed to setup app: " << *err << std::endl;
        std::fflush(stdout);
        _exit(101);
      }
    }
  }

  // Check and insert of the label happen here, in one step on the main thread.
  std::optional<std::string> create_window_now(const WindowSpec& spec, std::function<void(WindowEvent)> listener,
                                               bool devtools = false) {
    if (!is_valid_window_label(spec.label)) return std::string("runtime error: ") + kWindowLabelRule;
    if (windows_.count(spec.label)) return window_label_in_use(spec.label);

    auto* rec = new WindowRec{this, spec.label, nullptr, nullptr, nullptr, false, std::move(listener)};
    windows_[spec.label] = rec;

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    rec->ucm = ucm;
    WebKitUserScript* script =
        webkit_user_script_new(bridge_script(spec.label).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
    g_signal_connect(ucm, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                     G_CALLBACK(&GtkApp::on_script_message), rec);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kMessageHandler, nullptr);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, devtools);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    if (g_strcmp0(g_getenv("PLEXADROME_PAGE_CONSOLE"), "1") == 0)
      webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    rec->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                             "user-content-manager", ucm, "settings", settings,
                                             "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
    g_object_unref(ucm);
    g_object_unref(settings);
    g_signal_connect(rec->view, "decide-policy", G_CALLBACK(&GtkApp::on_decide_policy), rec);
    g_signal_connect(rec->view, "create", G_CALLBACK(&GtkApp::on_create_view), rec);
    g_signal_connect(rec->view, "permission-request", G_CALLBACK(&GtkApp::on_permission_request), rec);
    g_signal_connect(rec->view, "close", G_CALLBACK(&GtkApp::on_view_close), rec);

    rec->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(rec->window), spec.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(rec->window), static_cast<int>(spec.width), static_cast<int>(spec.height));
    gtk_window_set_resizable(GTK_WINDOW(rec->window), spec.resizable);
    if (spec.centered) gtk_window_set_position(GTK_WINDOW(rec->window), GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(rec->window), GTK_WIDGET(rec->view));
    g_signal_connect(rec->window, "delete-event", G_CALLBACK(&GtkApp::on_delete_event), rec);
    g_signal_connect(rec->window, "destroy", G_CALLBACK(&GtkApp::on_destroy), rec);
    g_signal_connect(rec->window, "window-state-event", G_CALLBACK(&GtkApp::on_window_state), rec);
    if (spec.fullscreen) gtk_window_fullscreen(GTK_WINDOW(rec->window));

    webkit_web_view_load_uri(rec->view, (std::string(kOrigin) + spec.url).c_str());
    gtk_widget_show_all(rec->window);
    if (spec.focused) {
      gtk_window_present(GTK_WINDOW(rec->window));
      gtk_widget_grab_focus(GTK_WIDGET(rec->view));
    }
    return std::nullopt;
  }

  // ---- signal handlers ----
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<ResolvedAsset> asset;
    if (app->context_.assets) asset = resolve_asset(*app->context_.assets, path ? path : "");
    if (!asset) {
      GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no asset for %s", path ? path : "");
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
      return;
    }
    auto* bytes = new std::string(std::move(asset->bytes));
    GBytes* gb = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                            [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(gb);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(gb)));
    webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(gb);
  }

  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data) {
    auto* rec = static_cast<WindowRec*>(data);
    GtkApp* app = rec->app;
    auto out = std::make_shared<ScriptReply>(reply, jsc_value_get_context(value));
    if (!jsc_value_is_string(value)) {
      out->reject("invalid IPC message: expected text");
      return TRUE;
    }
    char* text = jsc_value_to_string(value);
    std::string error;
    auto call = parse_call(text ? text : "", error);
    g_free(text);
    if (!call) {
      out->reject(error);
      return TRUE;
    }
    CommandRequest req;
    req.name = std::move(call->name);
    req.payload = std::move(call->args);
    req.window.label = rec->label;
    req.window.trusted_origin = is_app_uri(webkit_web_view_get_uri(rec->view));
    req.app = app;
    req.reply = out;
    app->core_.dispatch(std::move(req));
    return TRUE;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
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

  static GtkWidget* on_create_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
  }

  // The web view asks to be closed (a WebDriver close, for one): a close request like the
  // window's own close button.
  static void on_view_close(WebKitWebView*, gpointer data) {
    auto* rec = static_cast<WindowRec*>(data);
    if (!rec->window) return;
    if (rec->listener) rec->listener(WindowEvent::CloseRequested);
    gtk_widget_destroy(rec->window);
  }

  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* rec = static_cast<WindowRec*>(data);
    if (rec->listener) rec->listener(WindowEvent::CloseRequested);
    return FALSE;  // never refuse a close
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* ev, gpointer data) {
    auto* rec = static_cast<WindowRec*>(data);
    rec->fullscreen = (ev->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* rec = static_cast<WindowRec*>(data);
    GtkApp* app = rec->app;
    if (rec->listener) rec->listener(WindowEvent::Destroyed);
    app->windows_.erase(rec->label);
    app->core_.window_destroyed(rec->label);
    rec->window = nullptr;
    // The web view (and its content manager) may outlive this moment while its page shuts
    // down: nothing of theirs may reach the record once it is gone.
    g_signal_handlers_disconnect_by_data(rec->ucm, rec);
    g_signal_handlers_disconnect_by_data(rec->view, rec);
    // The record goes once GTK is done with this signal.
    g_idle_add(
        [](gpointer p) -> gboolean {
          delete static_cast<WindowRec*>(p);
          return G_SOURCE_REMOVE;
        },
        rec);
    if (app->windows_.empty()) {
      app->exit_code_ = 0;
      gtk_main_quit();
    }
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, app->context_.product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(app->context_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkApp::on_automation_create_view), app);
  }

  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self) {
    auto* app = static_cast<GtkApp*>(self);
    // A session can start before the loop's first idle turn: the configured windows come first.
    app->on_loop_ready();
    auto* main = app->find("main");
    return main ? main->view : nullptr;
  }

  ApplicationContext context_;
  Core core_;
  std::unique_ptr<Runtime> runtime_;
  WebKitWebContext* web_context_ = nullptr;
  std::map<std::string, WindowRec*> windows_;
  std::thread::id main_thread_;
  bool automation_ = false;
  bool configured_created_ = false;
  int exit_code_ = 0;
};

}  // namespace

std::unique_ptr<Application> Builder::build(ApplicationContext context) {
  auto app = std::make_unique<GtkApp>(std::move(context), std::move(plugins_), std::move(commands_));
  app->build();
  return app;
}

}  // namespace shell
