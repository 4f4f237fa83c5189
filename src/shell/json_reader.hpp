#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/json.hpp"

namespace shell {

// Deeper than any message the pages send, far below what would exhaust a thread's stack in the
// recursive parts of the JSON library (copy, dump, compare).
inline constexpr std::size_t kMaxJsonDepth = 512;

// Reads JSON text from a page: in time linear in its size (an object of many keys included)
// and refusing nesting deeper than max_depth. A key given twice keeps its first place and its
// last value. On failure answers nullopt and sets `error` to the reason.
std::optional<Json> read_json(std::string_view text, std::string& error, std::size_t max_depth = kMaxJsonDepth);

}  // namespace shell
