#pragma once
#include <functional>
#include <string>
#include <vector>

#include "shell/ipc.hpp"

namespace app {

// One entry of the command table: the body reads its arguments in declared order (the first
// refused one answers the call) and answers a JSON value or throws CommandError.
struct CommandEntry {
  std::string name;
  bool on_main_thread = false;  // only greet: answered before the dispatcher returns
  std::function<shell::Json(shell::CommandRequest&)> body;
};

// The application's command table. Names match exactly (case-sensitive, whole name).
class CommandDispatcher {
 public:
  CommandDispatcher();
  explicit CommandDispatcher(std::vector<CommandEntry> table) : table_(std::move(table)) {}

  // Main thread. Answers whether the name is in the table; the request is then answered
  // exactly once, at once (greet) or by a task of the async runtime.
  bool operator()(shell::CommandRequest& req) const;

  const std::vector<CommandEntry>& table() const { return table_; }

 private:
  std::vector<CommandEntry> table_;
};

// Runs one entry's body and settles the reply with its value or its error text.
void run_command(const CommandEntry& entry, shell::CommandRequest& req);

std::string greet(const std::string& name);

}  // namespace app
