/*
 * Ends the process with status 0.
 */
#include "lib/app_host.hpp"

#include <cstdlib>

namespace lib {

void AppHost() { std::exit(0); }

}  // namespace lib
