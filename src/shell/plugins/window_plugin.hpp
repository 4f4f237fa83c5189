#pragma once
#include <string>

#include "shell/plugin.hpp"

namespace shell {

class WindowOps;

// The "window" plugin: is_fullscreen, set_fullscreen, title. Every operation takes an optional
// "label" and otherwise acts on the calling window.
class WindowPlugin final : public TablePlugin {
 public:
  WindowPlugin();
  void attach(WindowOps* windows) { windows_ = windows; }
  bool handle(const std::string& operation, CommandRequest& req) override;

 private:
  WindowOps* windows_ = nullptr;
};

}  // namespace shell
