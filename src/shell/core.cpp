/*
 * Parses a page's call text into a name and arguments, and routes each call. Calls from an
 * untrusted origin are refused. "plugin:name|op" calls pass the grant table and go to the shell's
 * event, window or app plugin or to a registered one. Other names go to the application's command
 * table. attach must run before initialize_plugins, which uses the app handle it stores.
 */
#include "shell/core.hpp"

#include <exception>

#include "shell/capability.hpp"
#include "shell/json_reader.hpp"
#include "shell/plugins/app_plugin.hpp"
#include "shell/plugins/event_plugin.hpp"
#include "shell/plugins/window_plugin.hpp"

namespace shell {

namespace {

// The plugin names the shell keeps for itself. Only event, window and app are built; calls to
// the others are answered "not found" and never reach a registered plugin of that name.
const char* const kShellPlugins[] = {"path", "event", "window", "webview", "app", "resources", "image", "menu"};

constexpr std::string_view kPluginPrefix = "plugin:";

const RunnerTexts kCommandTexts("command {name} failed");

bool is_shell_plugin(const std::string& name) {
  for (const char* p : kShellPlugins)
    if (name == p) return true;
  return false;
}

}  // namespace

// ---- call parsing -----------------------------------------------------------------------------

std::optional<ParsedCall> parse_call(std::string_view text, std::string& error) {
  std::string reason;
  std::optional<Json> parsed = read_json(text, reason);
  if (!parsed) {
    error = "invalid IPC message: " + reason;
    return std::nullopt;
  }
  Json& msg = *parsed;
  if (!msg.is_object()) {
    error = "invalid IPC message: expected an object";
    return std::nullopt;
  }
  auto cmd = msg.find("cmd");
  if (cmd == msg.end() || !cmd->is_string()) {
    error = "invalid IPC message: missing command name";
    return std::nullopt;
  }
  ParsedCall call{cmd->get<std::string>(), Json::object()};
  // A missing "args" leaves an empty object. A present one is taken as is, whatever its JSON kind.
  if (auto args = msg.find("args"); args != msg.end()) call.args = std::move(*args);
  return call;
}

// ---- Core ---------------------------------------------------------------------------------------

Core::Core(const ApplicationContext& context, std::vector<PluginPtr> plugins, OperationTable commands)
    : context_(context),
      event_(std::make_shared<EventPlugin>()),
      window_(std::make_shared<WindowPlugin>()),
      app_plugin_(std::make_shared<AppPlugin>(context)),
      commands_(std::move(commands)) {
  for (auto& p : plugins) {
    // A later registration of the same name replaces the earlier one.
    auto name = p->name();
    // Re-registering a name takes the earlier plugin out of order_, so it is not initialized or
    // notified twice, and the newer one goes last.
    std::erase_if(order_, [&](const PluginPtr& q) { return q->name() == name; });
    order_.push_back(p);
    plugins_[name] = std::move(p);
  }
}

Core::~Core() = default;

void Core::attach(WindowOps* windows, AppHandle* app) {
  event_->attach(windows);
  window_->attach(windows);
  app_ = app;
}

// Registered plugins only, in registration order; app_ is dereferenced, so attach must have run.
void Core::initialize_plugins() {
  for (auto& p : order_) p->initialize(*app_);
}

// Reserved shell names count as known even without a built plugin. dispatch then answers "Command
// ... not found" rather than "plugin ... not found".
Plugin* Core::find_plugin(const std::string& name, bool& known) const {
  known = true;
  if (is_shell_plugin(name)) {
    if (name == "event") return event_.get();
    if (name == "window") return window_.get();
    if (name == "app") return app_plugin_.get();
    return nullptr;
  }
  if (auto it = plugins_.find(name); it != plugins_.end()) return it->second.get();
  known = false;
  return nullptr;
}

void Core::dispatch(CommandRequest req) {
  const std::string name = req.name;
  const ReplyPtr reply = req.reply;  // the request may be handed on below
  try {
    // Only the application's own pages may reach the host at all.
    if (!req.window.trusted_origin) {
      reply->reject("Command " + name + " not allowed by ACL");
      return;
    }
    if (name.rfind(kPluginPrefix, 0) == 0) {
      if (!grant_allows(context_.grants, name, req.window.label, req.window.trusted_origin)) {
        reply->reject("Command " + name + " not allowed by ACL");
        return;
      }
      // "plugin:window|set_fullscreen" gives plugin "window" and op "set_fullscreen". Without a
      // bar the op is empty.
      std::string rest = name.substr(kPluginPrefix.size());
      auto bar = rest.find('|');
      std::string plugin = rest.substr(0, bar);
      std::string op = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
      bool known = false;
      Plugin* target = find_plugin(plugin, known);
      if (!known) {
        // Lower case here and "Command ..." for a missing operation: callers tell the two
        // refusals apart by these texts.
        reply->reject("plugin " + plugin + " not found");
        return;
      }
      // A reserved but unbuilt plugin, or false from handle, reads as a missing operation.
      if (!target || !target->handle(op, req)) reply->reject("Command " + name + " not found");
      return;
    }
    if (const Operation* entry = find_operation(commands_, name)) {
      run_operation(*entry, std::move(req), kCommandTexts);
      return;
    }
    reply->reject("Command " + name + " not found");
  } catch (const std::exception& e) {
    reply->reject(e.what());
  } catch (...) {
    reply->reject("Command " + name + " failed");
  }
}

void Core::emit(const std::string& event, const Json& payload) { event_->emit(event, payload); }

// The event plugin is told first, then the registered plugins in order. The shell's window and app
// plugins are not notified.
void Core::window_destroyed(const std::string& label) {
  event_->on_window_destroyed(label);
  for (auto& p : order_) p->on_window_destroyed(label);
}

void Core::exit_plugins() {
  for (auto& p : order_) p->on_exit();
}

}  // namespace shell
