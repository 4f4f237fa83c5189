#pragma once
// JSON text written straight from its source values, character for character as the envelope's
// serializer (Json::dump without indent, non-ASCII kept, invalid UTF-8 replaced) writes the same
// values: a large answer can then skip building a Json value per item.
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

void append_json_string(std::string& out, std::string_view text);
void append_json_integer(std::string& out, std::int64_t value);
void append_json_double(std::string& out, double value);

}  // namespace shell
