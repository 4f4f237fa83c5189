#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace app {

// A refused Base64 text; what() is the cause text, e.g. "Invalid byte 58, offset 4.".
class Base64Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Standard alphabet (A-Z a-z 0-9 + /), padded with "=", no line breaks.
std::string base64_encode(std::string_view bytes);
// The same, appended to out (a data URL is built without copying its largest part).
void base64_encode_append(std::string& out, std::string_view bytes);

// Strict decoding of the padded standard alphabet. Checks, in this order: a length one more
// than a multiple of four; the first byte that is not a symbol or a misplaced "="; padding of
// the last group; stray bits in the last symbol. Throws Base64Error with the cause text.
std::string base64_decode(std::string_view text);

}  // namespace app
