/*
 * Formats error numbers through the system error category.
 */
#include "os/error_text.hpp"

#include <system_error>

namespace os {

std::string error_text(int code) {
  return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace os
