// The arguments of a call, as any page may send them, read as every kind of argument the
// commands and plugins read: each read answers the value the page sent or refuses with the
// argument error text; nothing else comes out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_args.hpp"

namespace {

using shell::Json;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Call names as the bridge passes them: commands, plugin operations, and a malformed one.
constexpr std::string_view kCalls[] = {"greet", "save_background_image", "plugin:window|set_fullscreen",
                                       "plugin:event|emit", "plugin:broken"};

constexpr std::string_view kKeys[] = {"name",         "fileName", "imageData", "label",  "value",
                                      "width",        "height",   "game",      "event",  "payload",
                                      "displayIndex", "handler",  "eventId",   "target", ""};

// The value under key as the page sent it; nullptr when absent (or the payload is no object).
const Json* sent(const shell::CommandRequest& req, std::string_view key) {
  const auto* obj = std::get_if<Json>(&req.payload);
  if (!obj || !obj->is_object()) return nullptr;
  const auto it = obj->find(std::string(key));
  return it == obj->end() ? nullptr : &*it;
}

bool is_u32(const Json* v) {
  if (!v) return false;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>() <= 0xFFFFFFFFull;
  if (v->is_number_integer()) return v->get<std::int64_t>() >= 0 && v->get<std::int64_t>() <= 0xFFFFFFFFll;
  return false;
}

// Reads key as T; accepted is whether the page's value should be accepted, same whether the
// answer equals it.
template <class T, class Accepted, class Same>
void read_one(const shell::CommandRequest& req, std::string_view key, Accepted accepted, Same same) {
  const Json* v = sent(req, key);
  try {
    const T value = shell::read_arg<T>(req, key);
    require(accepted(v));
    require(same(v, value));
  } catch (const shell::ArgumentError& e) {
    require(!accepted(v));
    std::string prefix = "invalid args `";
    prefix += key;
    prefix += "` for command `";
    prefix += shell::argument_error_name(req.name);
    prefix += "`: ";
    // what() is C text: a key the page chose may hold a NUL, and the text ends there.
    prefix.resize(std::min(prefix.size(), prefix.find('\0')));
    require(std::string_view(e.what()).substr(0, prefix.size()) == prefix);
  }
}

void read_every_kind(const shell::CommandRequest& req, std::string_view key) {
  const bool bytes = std::holds_alternative<std::vector<std::uint8_t>>(req.payload);
  const auto absent_or_null = [](const Json* v) { return !v || v->is_null(); };

  read_one<std::string>(
      req, key, [](const Json* v) { return v && v->is_string(); },
      [](const Json* v, const std::string& s) { return *v == s; });
  read_one<std::optional<std::string>>(
      req, key, [&](const Json* v) { return !bytes && (absent_or_null(v) || v->is_string()); },
      [&](const Json* v, const std::optional<std::string>& s) { return s ? *v == *s : absent_or_null(v); });
  read_one<std::uint32_t>(req, key, is_u32, [](const Json* v, std::uint32_t n) { return *v == n; });
  read_one<std::optional<std::uint32_t>>(
      req, key, [&](const Json* v) { return !bytes && (absent_or_null(v) || is_u32(v)); },
      [&](const Json* v, const std::optional<std::uint32_t>& n) { return n ? *v == *n : absent_or_null(v); });
  read_one<bool>(
      req, key, [](const Json* v) { return v && v->is_boolean(); }, [](const Json* v, bool b) { return *v == b; });
  read_one<shell::JsonArray>(
      req, key, [](const Json* v) { return v && v->is_array(); },
      [](const Json* v, const shell::JsonArray& a) { return a.value == *v; });
  read_one<shell::AnyJson>(
      req, key, [&](const Json*) { return !bytes; },
      [](const Json* v, const shell::AnyJson& a) { return v ? a.value == *v : a.value.is_null(); });
}

}  // namespace

// The first byte picks the call and the second the key (past the list: the page's own first
// key); the rest is the argument text, and text that is not JSON stands for a bytes payload.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  shell::CommandRequest req;
  req.name = kCalls[data[0] % std::size(kCalls)];
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  Json args = Json::parse(text, nullptr, false);
  if (args.is_discarded()) {
    req.payload = std::vector<std::uint8_t>(data + 2, data + size);
  } else {
    req.payload = std::move(args);
  }

  const std::size_t pick = data[1] % (std::size(kKeys) + 1);
  if (pick < std::size(kKeys)) {
    read_every_kind(req, kKeys[pick]);
  } else if (const Json* obj = std::get_if<Json>(&req.payload); obj && obj->is_object() && !obj->empty()) {
    read_every_kind(req, obj->begin().key());
  }
  return 0;
}
