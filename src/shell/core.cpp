#include "shell/core.hpp"

#include <exception>

#include "shell/command_args.hpp"

namespace shell {

namespace {

// The shell's core plugins, in the order they are registered.
const char* const kCorePlugins[] = {"path", "event", "window", "webview", "app", "resources", "image", "menu"};

constexpr std::string_view kPluginPrefix = "plugin:";

bool is_core_plugin(const std::string& name) {
  for (const char* p : kCorePlugins)
    if (name == p) return true;
  return false;
}

}  // namespace

// ---- EventHub -------------------------------------------------------------------------------

void EventHub::listen(const std::string& label, const std::string& event, std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  by_window_[label][event].insert(handler);
}

void EventHub::unlisten(const std::string& label, const std::string& event, std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  auto w = by_window_.find(label);
  if (w == by_window_.end()) return;
  auto e = w->second.find(event);
  if (e == w->second.end()) return;
  e->second.erase(handler);
  if (e->second.empty()) w->second.erase(e);
  if (w->second.empty()) by_window_.erase(w);
}

void EventHub::forget_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  by_window_.erase(label);
}

std::vector<std::string> EventHub::listeners_of(const std::string& event, const std::string* only) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [label, events] : by_window_) {
    if (only && label != *only) continue;
    if (events.count(event)) out.push_back(label);
  }
  return out;
}

// ---- call parsing -----------------------------------------------------------------------------

std::optional<ParsedCall> parse_call(std::string_view text, std::string& error) {
  Json msg = Json::parse(text, nullptr, false);
  if (msg.is_discarded()) {
    error = "invalid IPC message: not JSON";
    return std::nullopt;
  }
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
  if (auto args = msg.find("args"); args != msg.end()) call.args = *args;
  return call;
}

// ---- Core ---------------------------------------------------------------------------------------

Core::Core(const ApplicationContext& context, std::vector<PluginPtr> plugins, CommandHandler handler)
    : context_(context), handler_(std::move(handler)) {
  for (auto& p : plugins) {
    // A later registration of the same name replaces the earlier one.
    auto name = p->name();
    std::erase_if(order_, [&](const PluginPtr& q) { return q->name() == name; });
    order_.push_back(p);
    plugins_[name] = std::move(p);
  }
}

void Core::attach(WindowOps* windows, AppHandle* app) {
  windows_ = windows;
  app_ = app;
}

void Core::initialize_plugins() {
  for (auto& p : order_) p->initialize(*app_);
}

void Core::dispatch(CommandRequest req) {
  const std::string name = req.name;
  try {
    // Only the application's own pages may reach the host at all.
    if (!req.window.trusted_origin) {
      req.reply->reject("Command " + name + " not allowed by ACL");
      return;
    }
    if (name.rfind(kPluginPrefix, 0) == 0) {
      if (!grant_allows(context_.grants, name, req.window.label, req.window.trusted_origin)) {
        req.reply->reject("Command " + name + " not allowed by ACL");
        return;
      }
      std::string rest = name.substr(kPluginPrefix.size());
      auto bar = rest.find('|');
      std::string plugin = rest.substr(0, bar);
      std::string op = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
      bool handled;
      if (is_core_plugin(plugin)) {
        handled = handle_core_plugin(plugin, op, req);
      } else if (auto it = plugins_.find(plugin); it != plugins_.end()) {
        handled = it->second->handle(op, req);
      } else {
        req.reply->reject("plugin " + plugin + " not found");
        return;
      }
      if (!handled) req.reply->reject("Command " + name + " not found");
      return;
    }
    if (!handler_ || !handler_(req)) req.reply->reject("Command " + name + " not found");
  } catch (const std::exception& e) {
    req.reply->reject(e.what());
  } catch (...) {
    req.reply->reject("Command " + name + " failed");
  }
}

bool Core::handle_core_plugin(const std::string& plugin, const std::string& op, CommandRequest& req) {
  const Payload& p = req.payload;
  if (plugin == "event") {
    if (op == "emit") {
      auto event = read_command_arg<std::string>(p, op, "event");
      auto payload = read_command_arg<AnyJson>(p, op, "payload");
      emit(event, payload.value);
      req.reply->resolve(nullptr);
      return true;
    }
    if (op == "emit_to") {
      auto target = read_command_arg<std::string>(p, op, "target");
      auto event = read_command_arg<std::string>(p, op, "event");
      auto payload = read_command_arg<AnyJson>(p, op, "payload");
      emit(event, payload.value, &target);
      req.reply->resolve(nullptr);
      return true;
    }
    if (op == "listen") {
      auto event = read_command_arg<std::string>(p, op, "event");
      auto handler = read_command_arg<std::uint32_t>(p, op, "handler");
      events_.listen(req.window.label, event, handler);
      req.reply->resolve(handler);
      return true;
    }
    if (op == "unlisten") {
      auto event = read_command_arg<std::string>(p, op, "event");
      auto id = read_command_arg<std::uint32_t>(p, op, "eventId");
      events_.unlisten(req.window.label, event, id);
      req.reply->resolve(nullptr);
      return true;
    }
    return false;
  }
  if (plugin == "window") {
    auto label = read_command_arg<std::optional<std::string>>(p, op, "label").value_or(req.window.label);
    if (op == "is_fullscreen") {
      auto v = windows_ ? windows_->is_fullscreen(label) : std::nullopt;
      if (!v) req.reply->reject("window not found");
      else req.reply->resolve(*v);
      return true;
    }
    if (op == "set_fullscreen") {
      bool value = read_command_arg<bool>(p, op, "value");
      if (!windows_ || !windows_->set_fullscreen(label, value)) req.reply->reject("window not found");
      else req.reply->resolve(nullptr);
      return true;
    }
    if (op == "title") {
      auto v = windows_ ? windows_->title(label) : std::nullopt;
      if (!v) req.reply->reject("window not found");
      else req.reply->resolve(*v);
      return true;
    }
    return false;
  }
  if (plugin == "app") {
    if (op == "name") return req.reply->resolve(context_.package.name), true;
    if (op == "version") return req.reply->resolve(context_.package.version), true;
    if (op == "identifier") return req.reply->resolve(context_.identifier), true;
    if (op == "shell_version") return req.reply->resolve(context_.version), true;
    return false;
  }
  return false;
}

void Core::emit(const std::string& event, const Json& payload, const std::string* target) {
  if (!windows_) return;
  const std::string text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
  for (const auto& label : events_.listeners_of(event, target)) windows_->deliver_event(label, event, text);
}

void Core::window_destroyed(const std::string& label) {
  events_.forget_window(label);
  for (auto& p : order_) p->on_window_destroyed(label);
}

void Core::exit_plugins() {
  for (auto& p : order_) p->on_exit();
}

}  // namespace shell
