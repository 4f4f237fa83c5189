#include "shell/json_text.hpp"

#include <array>
#include <charconv>

#include "shell/json.hpp"
#include "shell/utf8.hpp"

namespace shell {

namespace {

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Step step = utf8_step(s, i);
    if (!step.whole) return false;
    i += step.length;
  }
  return true;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  // Most texts of an answer are plain printable ASCII: one scan, then one copy.
  std::size_t plain = 0;
  while (plain < text.size()) {
    const auto c = static_cast<unsigned char>(text[plain]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
    ++plain;
  }
  if (plain == text.size()) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  if (!valid_utf8(text.substr(plain))) {
    // How the serializer replaces broken sequences is its own business: ask it.
    out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += '"';
  std::size_t run = 0;  // start of the characters not yet copied
  for (std::size_t i = plain; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        constexpr std::string_view kHex = "0123456789abcdef";
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
      }
    }
  }
  out.append(text, run, text.size() - run);
  out += '"';
}

void append_json_integer(std::string& out, std::int64_t value) {
  std::array<char, 24> buf{};
  const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), value).ptr;
  out.append(buf.data(), end);
}

void append_json_double(std::string& out, double value) {
  // Rare in answers, and the serializer's shortest form (and "null" for infinities) is its own.
  out += Json(value).dump();
}

}  // namespace shell
