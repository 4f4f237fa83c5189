#include "app/quoted.hpp"

#include <cstdio>

namespace app {

namespace {

// The code of the control character at text[i], and its length in bytes (0 when none is there).
// U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F in UTF-8; U+0085 ends a line for
// some readers.
struct Control {
  unsigned code = 0;
  std::size_t length = 0;
};

Control control_at(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7f) return {c, 1};
  if (c == 0xc2 && i + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9f) return {next, 2};
  }
  return {};
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const Control control = control_at(text, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (control.length) {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u{%x}", control.code);
      out += buf;
      i += control.length;
      continue;
    } else {
      out += c;
    }
    ++i;
  }
  out += '"';
  return out;
}

bool has_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (control_at(text, i).length) return true;
  }
  return false;
}

std::string log_safe(std::string_view text) { return has_control(text) ? quoted(text) : std::string(text); }

}  // namespace app
