/*
 * Looks up a plugin call's operation in the table and runs it with the shell's default texts;
 * unknown names answer false.
 */
#include "shell/plugin.hpp"

namespace shell {

bool TablePlugin::handle(const std::string& operation, CommandRequest& req) {
  const Operation* entry = find_operation(operations_, operation);
  if (!entry) return false;
  run(*entry, req);
  return true;
}

void TablePlugin::run(const Operation& entry, CommandRequest& req) {
  static const RunnerTexts kTexts("Command {name} failed");
  run_operation(entry, std::move(req), kTexts);
}

}  // namespace shell
