#pragma once
#include <string_view>

namespace shell {

// Names the calling thread as debuggers and `top -H` show it. Linux keeps 15 bytes of a name;
// the rest is cut off.
void name_this_thread(std::string_view name);

}  // namespace shell
