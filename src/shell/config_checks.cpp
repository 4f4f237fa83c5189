/*
 * Validates three configuration texts (a version, a window-label pattern and a development
 * address) and returns each unchanged. A failed check throws std::invalid_argument through
 * malformed(). all_digits backs the numeric checks of version parts and the port.
 */
#include "shell/config_checks.hpp"

#include <algorithm>
#include <stdexcept>

namespace shell {

namespace {

// The message names the check and quotes the whole input, e.g. invalid version: "1.2".
[[noreturn]] void malformed(const char* what, std::string_view text) {
  throw std::invalid_argument(std::string(what) + ": \"" + std::string(text) + "\"");
}

// An empty string is refused, so an empty version part or an empty port fails.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string checked_version(std::string_view version) {
  std::string_view rest = version;
  for (int part = 0; part < 3; ++part) {
    auto dot = part < 2 ? rest.find('.') : std::string_view::npos;
    if (part < 2 && dot == std::string_view::npos) malformed("invalid version", version);
    std::string_view num = rest.substr(0, dot);
    // Leading zeros are refused: "01" would otherwise read as 1 and compare oddly.
    if (!all_digits(num) || (num.size() > 1 && num.front() == '0') || num.size() > 9)
      malformed("invalid version", version);
    rest = part < 2 ? rest.substr(dot + 1) : std::string_view{};
  }
  return std::string(version);
}

std::string checked_label_pattern(std::string_view pattern) {
  if (pattern.empty()) malformed("invalid window pattern", pattern);
  for (unsigned char c : pattern) {
    // Bytes of multi-byte UTF-8 characters pass: labels may hold any Unicode letter or digit.
    bool ok = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '/' || c == ':' || c == '_' || c == '*';
    if (!ok) malformed("invalid window pattern", pattern);
  }
  return std::string(pattern);
}

std::string checked_dev_url(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  if (url.substr(0, kScheme.size()) != kScheme) malformed("invalid development address", url);
  std::string_view rest = url.substr(kScheme.size());
  auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  auto colon = authority.rfind(':');
  if (slash == std::string_view::npos || colon == std::string_view::npos || colon == 0)
    malformed("invalid development address", url);
  std::string_view port = authority.substr(colon + 1);
  // The five-digit limit keeps stoul in range before the value check, which refuses 0 and anything
  // above 65535.
  if (!all_digits(port) || port.size() > 5 || std::stoul(std::string(port)) > 65535 ||
      std::stoul(std::string(port)) == 0)
    malformed("invalid development address", url);
  return std::string(url);
}

}  // namespace shell
