#pragma once
#include "shell/operation.hpp"

namespace app {

// The application's command table: every command file's entries. Names match exactly
// (case-sensitive, whole name). A new command file under commands/ exports its entries as a
// shell::OperationTable function and is added to the list in command_table.cpp.
shell::OperationTable command_table();

}  // namespace app
