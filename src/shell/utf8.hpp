#pragma once
#include <cstddef>
#include <string_view>

namespace shell {

// One step through UTF-8 text: the character at a position, or how much of a broken one is
// there. Well-formed means no overlong forms, no surrogates, nothing above U+10FFFF.
struct Utf8Step {
  std::size_t length;  // bytes of the character; when broken, of the longest prefix that could
                       // have begun one (at least 1)
  bool whole;
};

inline Utf8Step utf8_step(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return {1, true};
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xbf;  // the range of the second byte
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3;
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;
  } else {
    return {1, false};
  }
  std::size_t good = 1;
  while (good < len && i + good < s.size()) {
    const auto b = static_cast<unsigned char>(s[i + good]);
    if (b < (good == 1 ? lo : 0x80) || b > (good == 1 ? hi : 0xbf)) break;
    ++good;
  }
  return {good, good == len};
}

}  // namespace shell
