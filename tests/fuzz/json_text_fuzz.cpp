// Large answers are written as JSON text without building a value; whatever bytes a text or a
// number holds, that text must be the serializer's, character for character.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "shell/json.hpp"
#include "shell/json_text.hpp"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

std::string dumped(const shell::Json& value) {
  return value.dump(-1, ' ', false, shell::Json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string text = "x";  // written after what is there already
  shell::append_json_string(text, bytes);
  require(text == "x" + dumped(shell::Json(bytes)));

  if (size >= 8) {
    std::int64_t i = 0;
    double d = 0;
    std::memcpy(&i, data, 8);
    std::memcpy(&d, data, 8);
    std::string number;
    shell::append_json_integer(number, i);
    require(number == dumped(shell::Json(i)));
    number.clear();
    shell::append_json_double(number, d);
    require(number == dumped(shell::Json(d)));
  }
  return 0;
}
