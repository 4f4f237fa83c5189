#pragma once
#include <string>

namespace os {

// The text of an error number as every layer reports it: "<message> (os error N)", e.g.
// "Permission denied (os error 13)".
std::string error_text(int code);

}  // namespace os
