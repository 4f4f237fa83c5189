#pragma once
#include <string>
#include <string_view>

namespace app {

// Call it qualified (app::quoted): unqualified calls on std::string also find std::quoted.
// The quoted form used in log lines: the text between double quotes, backslash and double quote
// escaped with a backslash, tab/CR/LF as \t \r \n, other control characters (C0, DEL and the
// C1 range U+0080 to U+009F) as \u{hex}.
std::string quoted(std::string_view text);

// Whether the text holds a control character of those: C0, DEL or C1.
bool has_control(std::string_view text);

// Text from a page as a log line repeats it: as it is, or quoted when it holds a control
// character, so that it cannot break or forge log lines.
std::string log_safe(std::string_view text);

}  // namespace app
