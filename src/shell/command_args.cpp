/*
 * Reads typed command arguments out of an IPC payload and builds the error text for bad ones.
 * Every failure is thrown as an ArgumentError with the text "invalid args `key` for command `cmd`:
 * detail". Required kinds reject a missing key. Optional kinds take a missing key or null as
 * empty, and AnyJson takes a missing key as null. A bytes payload fails for every kind, and a JSON
 * payload that is not an object reads as though the key were absent.
 */
#include "shell/command_args.hpp"

#include <cmath>
#include <sstream>

namespace shell {

namespace {

std::string describe_float(double d) {
  // Whole floats keep a ".0" so that 1000.0 reads as a float, as the JSON reader writes it.
  std::ostringstream out;
  // Seventeen significant digits let a double read back exactly. For example, 1000.0 prints "1000"
  // and gains ".0", while 0.1 prints "0.10000000000000001".
  out.precision(17);
  out << d;
  std::string s = out.str();
  // Infinities and NaN are left without the suffix.
  if (std::isfinite(d) && s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    // Signed and unsigned numbers both read as "integer", so the kind of storage never shows in
    // messages.
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + describe_float(v.get<double>()) + "`";
    // dump adds quotes and JSON escapes, so the string hi reads as: string "hi".
    case Json::value_t::string: return "string " + Json(v.get<std::string>()).dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

[[noreturn]] void fail(std::string_view command, std::string_view key, std::string_view detail) {
  throw ArgumentError(argument_error_text(command, key, detail));
}

// Finds the key; nullptr when the payload is an object without it (or not an object).
const Json* lookup(const Payload& payload, std::string_view command, std::string_view key) {
  if (std::holds_alternative<std::vector<std::uint8_t>>(payload)) {
    // This check runs before any key is looked at, so even optional and AnyJson reads fail on
    // bytes.
    fail(command, key,
         "command " + std::string(command) + " expected a value for key " + std::string(key) +
             " but the IPC call used a bytes payload");
  }
  const Json& obj = std::get<Json>(payload);
  // A non-object payload gives nullptr, which required kinds then report as a missing key.
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(std::string(key));
  return it == obj.end() ? nullptr : &*it;
}

[[noreturn]] void missing(std::string_view command, std::string_view key) {
  fail(command, key, "command " + std::string(command) + " missing required key " + std::string(key));
}

std::uint32_t to_u32(const Json& v, std::string_view command, std::string_view key) {
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    // 4294967295 is accepted, and 4294967296 is rejected as out of range.
    if (n > 0xFFFFFFFFull) fail(command, key, "invalid value: " + describe(v) + ", expected u32");
    return static_cast<std::uint32_t>(n);
  }
  if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    // For example, -1 gives "invalid value: integer `-1`, expected u32".
    if (n < 0 || n > 0xFFFFFFFFll) fail(command, key, "invalid value: " + describe(v) + ", expected u32");
    return static_cast<std::uint32_t>(n);
  }
  // Floats, strings and other kinds end here. For example, 5.0 gives "invalid type: floating point
  // `5.0`, expected u32".
  fail(command, key, json_type_mismatch(v, "u32"));
}

}  // namespace

std::string json_type_mismatch(const Json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string argument_error_text(std::string_view command, std::string_view key, std::string_view detail) {
  std::string s = "invalid args `";
  s += key;
  s += "` for command `";
  s += command;
  s += "`: ";
  s += detail;
  return s;
}

std::string_view argument_error_name(std::string_view call_name) {
  constexpr std::string_view kPrefix = "plugin:";
  // "plugin:camera|take" gives "take", and "save" stays "save". A plugin name with no '|' gives an
  // empty name. substr also copes with names shorter than the prefix.
  if (call_name.substr(0, kPrefix.size()) != kPrefix) return call_name;
  const auto bar = call_name.find('|');
  return bar == std::string_view::npos ? std::string_view() : call_name.substr(bar + 1);
}

template <>
std::string read_command_arg<std::string>(const Payload& p, std::string_view command, std::string_view key) {
  const Json* v = lookup(p, command, key);
  if (!v) missing(command, key);
  if (!v->is_string()) fail(command, key, json_type_mismatch(*v, "a string"));
  return v->get<std::string>();
}

template <>
std::optional<std::string> read_command_arg<std::optional<std::string>>(const Payload& p, std::string_view command,
                                                                        std::string_view key) {
  const Json* v = lookup(p, command, key);
  // An explicit null counts the same as an absent key.
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) fail(command, key, json_type_mismatch(*v, "a string"));
  return v->get<std::string>();
}

template <>
std::uint32_t read_command_arg<std::uint32_t>(const Payload& p, std::string_view command, std::string_view key) {
  const Json* v = lookup(p, command, key);
  if (!v) missing(command, key);
  return to_u32(*v, command, key);
}

template <>
std::optional<std::uint32_t> read_command_arg<std::optional<std::uint32_t>>(const Payload& p, std::string_view command,
                                                                            std::string_view key) {
  const Json* v = lookup(p, command, key);
  if (!v || v->is_null()) return std::nullopt;
  return to_u32(*v, command, key);
}

template <>
bool read_command_arg<bool>(const Payload& p, std::string_view command, std::string_view key) {
  const Json* v = lookup(p, command, key);
  if (!v) missing(command, key);
  if (!v->is_boolean()) fail(command, key, json_type_mismatch(*v, "a boolean"));
  return v->get<bool>();
}

template <>
JsonArray read_command_arg<JsonArray>(const Payload& p, std::string_view command, std::string_view key) {
  const Json* v = lookup(p, command, key);
  if (!v) missing(command, key);
  if (!v->is_array()) fail(command, key, json_type_mismatch(*v, "a sequence"));
  // The array value is copied into the JsonArray.
  return JsonArray{*v};
}

template <>
AnyJson read_command_arg<AnyJson>(const Payload& p, std::string_view command, std::string_view key) {
  const Json* v = lookup(p, command, key);
  // No type check is made, and a missing key yields JSON null.
  return AnyJson{v ? *v : Json()};
}

}  // namespace shell
