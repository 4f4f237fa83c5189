#pragma once
#include "shell/operation.hpp"

namespace app {

// The application's command table: every command file's entries. Names match exactly
// (case-sensitive, whole name).
shell::OperationTable command_table();

}  // namespace app
