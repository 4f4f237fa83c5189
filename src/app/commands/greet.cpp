/*
 * Answers the "greet" command with a fixed welcome around the given name, computed on the main
 * thread.
 */
#include "app/commands/greet.hpp"

#include "shell/command_args.hpp"

namespace app {

std::string greet(const std::string& name) { return "Hello, " + name + "! Welcome to Plexadrome!"; }

shell::OperationTable greet_commands() {
  return {{"greet",
           [](shell::CommandRequest& r) -> shell::Json { return greet(shell::read_arg<std::string>(r, "name")); },
           shell::RunsOn::main_thread}};
}

}  // namespace app
