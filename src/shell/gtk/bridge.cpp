#include "shell/gtk/bridge.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "shell/core.hpp"
#include "shell/gtk/gtk_app.hpp"
#include "shell/gtk/large_replies.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/scheme.hpp"
#include "shell/gtk/window.hpp"
#include "shell/ipc.hpp"

namespace shell::gtk {

namespace {

constexpr const char* kMessageHandler = "plexadrome";

// @HANDLER@ is the message handler's name, @LABEL@ the window's label as a JSON string.
constexpr std::string_view kBridgeScript = R"js((() => {
  const handler = window.webkit.messageHandlers.@HANDLER@;
  const shared = new Map();
  // A large answer's text arrives first, from the host's shared copy; the call's reply
  // {reply: n} then names it.
  const take = (r) => {
    const text = shared.get(r.reply);
    shared.delete(r.reply);
    return typeof text === 'string' ? text : Promise.reject('the host could not hand over its answer');
  };
  const sinks = new Set();
  const api = {
    label: @LABEL@,
    post: (message) => handler.postMessage(message).then((r) => (typeof r === 'string' ? r : take(r))),
    subscribe: (fn) => { sinks.add(fn); },
    __large: (n, text) => { shared.set(n, text); },
    __deliver: (event, payload) => {
      for (const fn of sinks) { try { fn(event, payload); } catch (e) { console.error(e); } }
    },
  };
  Object.defineProperty(window, '__plexadromeIpc', { value: Object.freeze(api) });
})();
)js";

void replace(std::string& text, std::string_view placeholder, const std::string& value) {
  text.replace(text.find(placeholder), placeholder.size(), value);
}

// A reply to one script message. It may be settled from any thread; WebKit is only touched,
// and its references only released, on the main thread while the loop runs. A reply settled
// once the loop has ended is dropped quietly. It holds no reference to the window: the answer
// goes to the page that called while its window still shows it.
class ScriptReply final : public Reply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context, GtkApp& app, const WindowRecord& caller)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(static_cast<JSCContext*>(g_object_ref(context))),
        app_(app),
        label_(caller.label),
        page_(caller.page) {}
  ~ScriptReply() override {
    if (!settled()) reject("the host dropped this call without an answer");
  }

 protected:
  void deliver(std::string envelope) override {
    // Here, on the thread that settles the call: a large answer is written to its file.
    Answer answer(std::move(envelope), app_.large_replies().may_share());
    run_on_main([reply = std::move(reply_), context = std::move(context_), &app = app_, label = std::move(label_),
                 page = page_, answer = std::move(answer)]() mutable {
      if (!gtk_allowed("a reply to a page")) return;
      app.large_replies().answer(app.windows().page_view(label, page), std::move(reply), std::move(context),
                                 std::move(answer));
    });
  }

 private:
  ReplyRef reply_;
  ContextRef context_;
  GtkApp& app_;
  std::string label_;
  std::uint64_t page_;
};

// Messages up to this size are read on the main thread (microseconds); larger ones on a reader
// thread, so that no page holds the other windows' calls up while its text is parsed.
constexpr std::size_t kReadOnMainUpTo = std::size_t{64} * 1024;

void dispatch_call(GtkApp& app, const CallingWindow& window, std::optional<ParsedCall> call, const std::string& error,
                   const ReplyPtr& out) {
  if (!call) {
    out->reject(error);
    return;
  }
  CommandRequest req;
  req.name = std::move(call->name);
  req.payload = std::move(call->args);
  req.window = window;
  req.app = &app;
  req.reply = out;
  app.core().dispatch(std::move(req));
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           WindowRecord* rec) {
  auto out = std::make_shared<ScriptReply>(reply, jsc_value_get_context(value), rec->app, *rec);
  if (!jsc_value_is_string(value)) {
    out->reject("invalid IPC message: expected text");
    return TRUE;
  }
  const Owned<char, g_free> text(jsc_value_to_string(value));
  const std::string_view message = text ? text.get() : "";
  // The origin as it is now, when the page sent the call.
  const CallingWindow window{rec->label, is_app_uri(webkit_web_view_get_uri(rec->view.get()))};
  GtkApp* app = &rec->app;
  if (message.size() <= kReadOnMainUpTo) {
    std::string error;
    auto call = parse_call(message, error);
    dispatch_call(*app, window, std::move(call), error, out);
    return TRUE;
  }
  app->runtime().spawn_reader([app, window, message = std::string(message), out] {
    auto error = std::make_shared<std::string>();
    auto call = std::make_shared<std::optional<ParsedCall>>(parse_call(message, *error));
    // Dispatch is the main thread's; dropped unrun (the loop has ended), the reply goes quietly.
    run_on_main([app, window, call, error, out] { dispatch_call(*app, window, std::move(*call), *error, out); });
  });
  return TRUE;
}

}  // namespace

std::string bridge_script(const std::string& label) {
  std::string script(kBridgeScript);
  replace(script, "@HANDLER@", kMessageHandler);
  replace(script, "@LABEL@", Json(label).dump(-1, ' ', true));
  return script;
}

SignalConnection install_bridge(WindowRecord& rec) {
  WebKitUserContentManager* content = rec.content.get();
  const Owned<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(bridge_script(rec.label).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
  SignalConnection connection(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                              &on_script_message, &rec);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
  return connection;
}

void deliver_event(WebKitWebView* view, const std::string& event, const std::string& payload_json) {
  if (!gtk_allowed("deliver_event")) return;
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&b, "{sv}", "event", g_variant_new_string(event.c_str()));
  g_variant_builder_add(&b, "{sv}", "payload", g_variant_new_string(payload_json.c_str()));
  webkit_web_view_call_async_javascript_function(
      view, "window.__plexadromeIpc && window.__plexadromeIpc.__deliver(event, payload);", -1,
      g_variant_builder_end(&b), nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace shell::gtk
