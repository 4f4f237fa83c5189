// Image data as a page sends it to be saved: the strict decoder accepts exactly the texts the
// encoder writes, and a refusal names a byte that is really at the offset it gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/base64.hpp"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_refusal(std::string_view text, const std::string& cause) {
  unsigned byte = 0;
  std::size_t offset = 0;
  char stop = 0;
  if (std::sscanf(cause.c_str(), "Invalid byte %u, offset %zu%c", &byte, &offset, &stop) == 3 ||
      std::sscanf(cause.c_str(), "Invalid last symbol %u, offset %zu%c", &byte, &offset, &stop) == 3) {
    require(stop == '.' && offset < text.size());
    require(static_cast<unsigned char>(text[offset]) == byte);
    return;
  }
  require(cause == "Encoded text cannot have a 6-bit remainder." || cause == "Invalid padding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // As text to decode.
  try {
    const std::string bytes = app::base64_decode(input);
    require(app::base64_encode(bytes) == input);
  } catch (const app::Base64Error& e) {
    check_refusal(input, e.what());
  }

  // As bytes to encode: the text decodes back to them.
  const std::string text = app::base64_encode(input);
  require(text.size() == (size + 2) / 3 * 4);
  require(app::base64_decode(text) == input);

  std::string appended = "data:image/png;base64,";
  app::base64_encode_append(appended, input);
  require(std::string_view(appended).substr(22) == text);
  return 0;
}
