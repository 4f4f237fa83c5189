/*
 * Tests run_operation, which runs an Operation's body on the calling thread or on the
 * application's runtime and settles the request's reply. The reply gets an ok envelope or an error
 * envelope. RunnerTexts supplies the fallback texts: the first, with {name} replaced by the
 * command name, for a thrown value that is not a std::exception, and the third when a stopped
 * runtime drops the task. An operation can carry a text body instead, whose returned string
 * becomes the JSON value.
 */
#include "shell/operation.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "fake_app.hpp"

using shell::Json;
using shell::RunsOn;

namespace {

struct Outcome {
  std::promise<std::string> envelope;
  std::thread::id answered_on;
};

// Runs the entry and answers its envelope once settled (empty when nothing answered in time).
std::string run(const shell::Operation& entry, shell::AppHandle* app, const shell::RunnerTexts& texts,
                std::thread::id* answered_on = nullptr) {
  // Shared by run and the reply callback, so the promise outlives whichever of them finishes
  // first.
  auto out = std::make_shared<Outcome>();
  auto settled = out->envelope.get_future();
  shell::CommandRequest req;
  req.name = entry.name;
  req.payload = Json::object();
  req.app = app;
  req.reply = std::make_shared<shell::CallbackReply>([out](std::string env) {
    out->answered_on = std::this_thread::get_id();
    out->envelope.set_value(std::move(env));
  });
  shell::run_operation(entry, std::move(req), texts);
  // Waits up to ten seconds; an empty string means no reply arrived in that time.
  if (settled.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "";
  if (answered_on) *answered_on = out->answered_on;
  return settled.get();
}

TEST(RunOperation, EachEntryRunsWhereItSays) {
  fakes::FakeApp app;
  // Here a main_thread entry answers on the calling thread and a worker entry on another thread.
  const shell::Operation main{"m", [](shell::CommandRequest&) -> Json { return 1; }, RunsOn::main_thread};
  const shell::Operation worker{"w", [](shell::CommandRequest&) -> Json { return 2; }, RunsOn::worker};
  const shell::RunnerTexts texts("failed");
  std::thread::id on;
  EXPECT_EQ(run(main, &app, texts, &on), R"({"ok":true,"value":1})");
  EXPECT_EQ(on, std::this_thread::get_id());
  EXPECT_EQ(run(worker, &app, texts, &on), R"({"ok":true,"value":2})");
  EXPECT_NE(on, std::this_thread::get_id());
  // Without an application there is no runtime: the body runs at once.
  EXPECT_EQ(run(worker, nullptr, texts, &on), R"({"ok":true,"value":2})");
  // With a null app a worker entry also runs on the calling thread.
  EXPECT_EQ(on, std::this_thread::get_id());
}

TEST(RunOperation, FailuresAnswerTheirTextOnEitherThread) {
  fakes::FakeApp app;
  struct Case {
    std::function<Json(shell::CommandRequest&)> body;
    const char* envelope;
  };
  // A std::runtime_error answers its own message; a thrown int answers the first RunnerTexts text,
  // so "command {name} failed" becomes "command c failed".
  const Case cases[] = {
      {[](shell::CommandRequest&) -> Json { throw std::runtime_error("Image file not found"); },
       R"({"ok":false,"error":"Image file not found"})"},
      {[](shell::CommandRequest&) -> Json { throw 7; }, R"({"ok":false,"error":"command c failed"})"},
  };
  for (const auto& c : cases) {
    for (RunsOn thread : {RunsOn::main_thread, RunsOn::worker}) {
      EXPECT_EQ(run({"c", c.body, thread}, &app, shell::RunnerTexts("command {name} failed")), c.envelope);
    }
  }
}

TEST(RunOperation, ATextBodyAnswersItsTextAsTheValueAndFailsLikeABody) {
  fakes::FakeApp app;
  const shell::RunnerTexts texts("command {name} failed");
  // Makes a text body returning value; it goes in the fourth Operation field, with the second left
  // empty.
  const auto text = [](const std::string& value) { return [value](shell::CommandRequest&) { return value; }; };
  // The returned text is read as JSON and placed as the value, not as a quoted string.
  EXPECT_EQ(run({"t", {}, RunsOn::worker, text(R"([[1,"a"]])")}, &app, texts), R"({"ok":true,"value":[[1,"a"]]})");
  EXPECT_EQ(run({"t", {}, RunsOn::main_thread, text("[]")}, &app, texts), R"({"ok":true,"value":[]})");
  const auto refused = [](shell::CommandRequest&) -> std::string { throw std::runtime_error("database x not loaded"); };
  EXPECT_EQ(run({"t", {}, RunsOn::worker, refused}, &app, texts), R"({"ok":false,"error":"database x not loaded"})");
  const auto odd = [](shell::CommandRequest&) -> std::string { throw 7; };
  EXPECT_EQ(run({"t", {}, RunsOn::worker, odd}, &app, texts), R"({"ok":false,"error":"command t failed"})");
}

TEST(RunOperation, ATaskTheStoppedRuntimeDropsAnswersTheCancellationText) {
  fakes::FakeApp app;
  // After shutdown the runtime drops the task unrun, and the reply then carries the third
  // RunnerTexts text.
  app.runtime().shutdown();
  const shell::Operation worker{"w", [](shell::CommandRequest&) -> Json { return 2; }, RunsOn::worker};
  EXPECT_EQ(run(worker, &app, shell::RunnerTexts("failed", "", "the SQL operation was cancelled")),
            R"({"ok":false,"error":"the SQL operation was cancelled"})");
}

}  // namespace
