#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/ipc.hpp"

namespace shell {

// A refused argument; what() is the whole rejection text the page receives:
// "invalid args `key` for command `command`: <detail>".
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Marker types for the argument kinds beyond text and integers.
struct JsonArray {
  Json value;  // always an array
};
struct AnyJson {
  Json value;  // any JSON value, null included; a missing key reads as null
};

// Reads one argument by the command table's rules (see the tests for the full table):
//   std::string                   required JSON string
//   std::optional<std::string>    string; absent or null is none
//   std::uint32_t                 required integer 0..4294967295
//   std::optional<std::uint32_t>  the same; absent or null is none
//   bool                          required JSON boolean
//   JsonArray                     required JSON array
//   AnyJson                       any value; absent is null
// Throws ArgumentError with the exact rejection text.
template <class T>
T read_command_arg(const Payload& payload, std::string_view command, std::string_view key);

// The detail a JSON value gets when it is not of the expected kind, e.g.
// "invalid type: integer `5`, expected a string".
std::string json_type_mismatch(const Json& found, std::string_view expected);

// "invalid args `key` for command `command`: detail"
std::string argument_error_text(std::string_view command, std::string_view key, std::string_view detail);

// The name a call's argument errors give it: a command by its own name, a plugin operation by
// the operation alone ("plugin:window|set_fullscreen" reads as "set_fullscreen").
std::string_view argument_error_name(std::string_view call_name);

// Reads one argument of a call by the rules above.
template <class T>
T read_arg(const CommandRequest& req, std::string_view key) {
  return read_command_arg<T>(req.payload, argument_error_name(req.name), key);
}

}  // namespace shell
