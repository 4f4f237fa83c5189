#pragma once
#include <string>
#include <string_view>

namespace shell {

// Every character must be a Unicode letter or number, or one of "-", "/", ":", "_".
bool is_valid_window_label(std::string_view label);

// "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."
extern const char* const kWindowLabelRule;

// "a window with label `<label>` already exists"
std::string window_label_in_use(std::string_view label);

}  // namespace shell
