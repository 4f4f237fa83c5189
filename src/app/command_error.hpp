#pragma once
#include <stdexcept>
#include <string>

namespace app {

// A command body's own failure; what() is the error text the page's promise rejects with.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace app
