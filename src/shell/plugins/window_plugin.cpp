#include "shell/plugins/window_plugin.hpp"

#include <optional>
#include <stdexcept>

#include "shell/command_args.hpp"
#include "shell/window_ops.hpp"

namespace shell {

namespace {

std::string target_label(const CommandRequest& r) {
  return read_arg<std::optional<std::string>>(r, "label").value_or(r.window.label);
}

[[noreturn]] void no_window() { throw std::runtime_error("window not found"); }

// The answer of a query about a window; none means there is no such window.
template <class T>
Json found(const std::optional<T>& answer) {
  if (!answer) no_window();
  return *answer;
}

}  // namespace

WindowPlugin::WindowPlugin()
    : TablePlugin("window", {
                                {"is_fullscreen",
                                 [this](CommandRequest& r) -> Json {
                                   const auto label = target_label(r);
                                   return found(windows_ ? windows_->is_fullscreen(label) : std::nullopt);
                                 },
                                 RunsOn::main_thread},
                                {"set_fullscreen",
                                 [this](CommandRequest& r) -> Json {
                                   const auto label = target_label(r);
                                   const bool value = read_arg<bool>(r, "value");
                                   if (!windows_ || !windows_->set_fullscreen(label, value)) no_window();
                                   return nullptr;
                                 },
                                 RunsOn::main_thread},
                                {"title",
                                 [this](CommandRequest& r) -> Json {
                                   const auto label = target_label(r);
                                   return found(windows_ ? windows_->title(label) : std::nullopt);
                                 },
                                 RunsOn::main_thread},
                            }) {}

bool WindowPlugin::handle(const std::string& operation, CommandRequest& req) {
  // The label is read before the operation is looked up, so a malformed label gets the same
  // refusal whether or not this shell has the operation.
  if (!find_operation(operations(), operation)) {
    target_label(req);
    return false;
  }
  return TablePlugin::handle(operation, req);
}

}  // namespace shell
