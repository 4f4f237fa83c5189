#pragma once
#include <optional>
#include <string>

namespace shell {

// What the portable core and its plugins need of the window backend. Main thread only.
class WindowOps {
 public:
  virtual ~WindowOps() = default;
  virtual std::optional<bool> is_fullscreen(const std::string& label) = 0;  // none: no such window
  virtual bool set_fullscreen(const std::string& label, bool value) = 0;    // false: no such window
  virtual std::optional<std::string> title(const std::string& label) = 0;
  // Hands one event to the page of the window (as data, never as script text).
  virtual void deliver_event(const std::string& label, const std::string& event, const std::string& payload_json) = 0;
};

}  // namespace shell
