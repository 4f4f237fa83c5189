#pragma once
#include <string>

#include "shell/operation.hpp"

namespace app {

std::string greet(const std::string& name);

// greet, answered on the main thread before the dispatch returns.
shell::OperationTable greet_commands();

}  // namespace app
