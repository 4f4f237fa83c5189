#pragma once
#include <stdexcept>
#include <string>

namespace lib {

// A command body's own failure; what() is the error text the page's promise rejects with.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace lib
