#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ipc.hpp"

namespace shell {

// Where an operation's body runs.
enum class RunsOn {
  main_thread,  // answered before the dispatch returns: quick bodies that wait for nothing
  worker,       // a task of the async runtime
  blocking,     // the runtime's pool for blocking work: file reads and writes
  device,       // the runtime's pool for device work: requests that may wait for a camera
};

class ThreadPool;

// One entry of an operation table: a command of the application or an operation of a plugin.
// The body reads its arguments in declared order (the first refused one answers the call) and
// answers a JSON value, or throws: what() is the text the page's promise rejects with.
struct Operation {
  std::string name;
  std::function<Json(CommandRequest&)> body;
  RunsOn thread = RunsOn::worker;
  // Set instead of `body` by an operation that writes its answer's JSON text itself: a large
  // answer never built as a value first. The same rules for arguments and throws.
  std::function<std::string(CommandRequest&)> text_body = {};
};
using OperationTable = std::vector<Operation>;

// The entry of exactly that name (case-sensitive, whole name), or nullptr.
const Operation* find_operation(const OperationTable& table, std::string_view name);

// The answers the runner gives on its own, when the body gives none. Callers keep them as
// constants: nothing is built for a call that succeeds.
struct RunnerTexts {
  explicit RunnerTexts(std::string failed_text, std::string not_started_text = {}, std::string cancelled_text = {})
      : failed(std::move(failed_text)),
        not_started(std::move(not_started_text)),
        cancelled(std::move(cancelled_text)) {}

  std::string failed;       // the body threw something that is not a std::exception; "{name}"
                            // stands for the call's name
  std::string not_started;  // the task could not be queued: this text, then the error's;
                            // empty lets the error reach the caller
  std::string cancelled;    // the queued task was dropped unrun (the runtime stopped); empty
                            // leaves it to the reply's own answer
};

// Runs the body where the entry says (inline when the request has no application) and settles
// req.reply exactly once with the body's value or error text. A request without a reply is
// dropped.
void run_operation(const Operation& entry, CommandRequest req, const RunnerTexts& texts);

// The same on a pool of the caller's (a plugin that keeps threads of its own), whatever the
// entry says.
void run_operation_on(ThreadPool& pool, const Operation& entry, CommandRequest req, const RunnerTexts& texts);

}  // namespace shell
