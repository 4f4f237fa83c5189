/*
 * Checks window labels one code point at a time with ICU, and builds the messages for a malformed
 * label and for a label already in use.
 */
#include "shell/window_label.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace shell {

const char* const kWindowLabelRule = "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";

namespace {

bool is_alphanumeric(UChar32 c) {
  // Alphanumeric here means the Unicode Alphabetic property or any of the three numeric general
  // categories.
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  switch (u_charType(c)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER: return true;
    default: return false;
  }
}

}  // namespace

bool is_valid_window_label(std::string_view label) {
  const auto* s = reinterpret_cast<const uint8_t*>(label.data());
  const auto len = static_cast<int32_t>(label.size());
  int32_t i = 0;
  while (i < len) {
    UChar32 c;
    // U8_NEXT advances i past the sequence and yields a negative value for ill-formed bytes.
    U8_NEXT(s, i, len, c);
    if (c < 0) return false;  // not UTF-8
    if (c == '-' || c == '/' || c == ':' || c == '_') continue;
    if (!is_alphanumeric(c)) return false;
  }
  // An empty label never enters the loop and so counts as valid.
  return true;
}

std::string window_label_in_use(std::string_view label) {
  return "a window with label `" + std::string(label) + "` already exists";
}

}  // namespace shell
