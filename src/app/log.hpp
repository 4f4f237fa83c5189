#pragma once
#include <string_view>

namespace app {

// Writes one progress line to standard output and flushes it, whole, even when several
// command tasks write at once.
void out_line(std::string_view line);

// The same for standard error.
void err_line(std::string_view line);

}  // namespace app
