/*
 * Runs one table entry and settles its reply. Main-thread entries, and requests with no
 * application, run inline; the rest are posted to the runtime's worker, blocking or device pool,
 * or to a caller's pool. settle() turns a body's value or throw into the answer. A shared
 * PendingCall carries the request into the task, so a task destroyed unrun rejects through its
 * destructor.
 */
#include "shell/operation.hpp"

#include <exception>
#include <memory>

#include "shell/app_handle.hpp"
#include "shell/runtime.hpp"

namespace shell {

namespace {

// Only the first "{name}" is replaced: "Command {name} failed" with the name "open" gives "Command
// open failed".
std::string failure_text(const std::string& failed, const std::string& name) {
  constexpr std::string_view kPlaceholder = "{name}";
  std::string text = failed;
  if (const auto at = text.find(kPlaceholder); at != std::string::npos) text.replace(at, kPlaceholder.size(), name);
  return text;
}

void settle(const Operation& entry, CommandRequest& req, const std::string& failed) {
  try {
    // text_body is checked first, so an entry that sets both answers through it.
    if (entry.text_body) {
      req.reply->resolve_text(entry.text_body(req));
    } else {
      req.reply->resolve(entry.body(req));
    }
  } catch (const std::exception& e) {
    req.reply->reject(e.what());
  } catch (...) {
    req.reply->reject(failure_text(failed, req.name));
  }
}

// A call waiting for its worker. Dropped unrun, it answers the cancellation text.
struct PendingCall {
  CommandRequest req;
  std::string cancelled;
  ~PendingCall() {
    // With an empty text an unsettled reply is left as it is; after a run, settled() is true and
    // nothing more is sent.
    if (!cancelled.empty() && !req.reply->settled()) req.reply->reject(cancelled);
  }
};

}  // namespace

const Operation* find_operation(const OperationTable& table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

namespace {

void run_queued(const std::function<void(std::function<void()>)>& post, const Operation& entry, CommandRequest req,
                const RunnerTexts& texts) {
  auto pending = std::make_shared<PendingCall>();
  pending->req = std::move(req);
  pending->cancelled = texts.cancelled;
  try {
    // The table outlives every task, so the entry is carried by address.
    post([e = &entry, pending, failed = texts.failed] { settle(*e, pending->req, failed); });
  } catch (const std::exception& err) {
    if (texts.not_started.empty()) throw;
    // The reply is settled here, so the PendingCall destructor adds nothing when the last copy
    // goes.
    pending->req.reply->reject(texts.not_started + err.what());
  }
}

}  // namespace

void run_operation(const Operation& entry, CommandRequest req, const RunnerTexts& texts) {
  if (!req.reply) return;
  // Without an application there is no runtime to post to, so even worker entries run inline.
  if (entry.thread == RunsOn::main_thread || !req.app) {
    settle(entry, req, texts.failed);
    return;
  }
  Runtime& runtime = req.app->runtime();
  if (entry.thread == RunsOn::blocking) {
    run_queued([&runtime](std::function<void()> job) { runtime.spawn_blocking(std::move(job)); }, entry, std::move(req),
               texts);
    return;
  }
  if (entry.thread == RunsOn::device) {
    run_queued([&runtime](std::function<void()> job) { runtime.spawn_device(std::move(job)); }, entry, std::move(req),
               texts);
    return;
  }
  run_queued([&runtime](std::function<void()> task) { runtime.spawn(std::move(task)); }, entry, std::move(req), texts);
}

void run_operation_on(ThreadPool& pool, const Operation& entry, CommandRequest req, const RunnerTexts& texts) {
  if (!req.reply) return;
  run_queued([&pool](std::function<void()> job) { pool.post(std::move(job)); }, entry, std::move(req), texts);
}

}  // namespace shell
