#pragma once
#include <string>
#include <string_view>

namespace shell {

// Configuration texts parsed while the application context is built. Each returns its text
// unchanged or throws std::invalid_argument, so a malformed configuration stops start-up.
std::string checked_version(std::string_view version);  // "major.minor.patch", digits only
std::string checked_label_pattern(std::string_view pattern);
std::string checked_dev_url(std::string_view url);  // "http://host:port/path"

}  // namespace shell
