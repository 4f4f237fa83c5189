/*
 * Tests the application's command table: each test builds a request, looks its name up, runs the
 * matching operation and compares the reply envelope's exact text. The greet command is checked
 * for its answers and refusals, unknown names for not being handled, and create_display_window for
 * reporting only the first argument that fails in the order it reads them.
 */
#include "app/command_table.hpp"

#include <gtest/gtest.h>

#include "shell/operation.hpp"

using shell::Json;

namespace {

// Answers the envelope the operation replied with, or an empty string when the name has no entry
// or no reply arrived before run_operation returned.
std::string call(const shell::OperationTable& table, const std::string& name, shell::Payload payload,
                 bool* handled = nullptr) {
  std::string out;
  shell::CommandRequest req;
  req.name = name;
  req.payload = std::move(payload);
  // The reply captures `out` by reference, so it only sees envelopes sent while this call is still
  // running.
  req.reply = std::make_shared<shell::CallbackReply>([&](std::string env) { out = std::move(env); });
  const shell::Operation* entry = shell::find_operation(table, name);
  if (handled) *handled = entry != nullptr;
  if (entry) shell::run_operation(*entry, std::move(req), shell::RunnerTexts("command {name} failed"));
  return out;
}

}  // namespace

TEST(Greet, AnswersAtOnceAndRefusesBadArguments) {
  const auto d = app::command_table();
  struct Case {
    const char* payload;
    const char* envelope;
  };
  const Case cases[] = {
      {R"({"name":"Ada"})", R"({"ok":true,"value":"Hello, Ada! Welcome to Plexadrome!"})"},
      {R"({"name":""})", R"({"ok":true,"value":"Hello, ! Welcome to Plexadrome!"})"},
      {R"({"name":"Ada","fileName":"x"})", R"({"ok":true,"value":"Hello, Ada! Welcome to Plexadrome!"})"},
      {R"({"name":5})",
       R"({"ok":false,"error":"invalid args `name` for command `greet`: invalid type: integer `5`, expected a string"})"},
      {R"({})",
       R"({"ok":false,"error":"invalid args `name` for command `greet`: command greet missing required key name"})"},
      {R"({"name":null})",
       R"({"ok":false,"error":"invalid args `name` for command `greet`: invalid type: null, expected a string"})"},
  };
  // Comparing whole envelope text means key order and spacing in the answer matter, not just the
  // values.
  for (const auto& c : cases) EXPECT_EQ(call(d, "greet", Json::parse(c.payload)), c.envelope) << c.payload;
}

TEST(CommandTable, UnknownNamesAreNotHandled) {
  const auto d = app::command_table();
  // Lookup is by exact name: a case change, a trailing space, a plugin operation or an empty name
  // all miss.
  for (const char* name : {"Greet", "greet ", "plugin:sql|load", "", "create_display_Window"}) {
    // Starts true so the check below shows that call really cleared it.
    bool handled = true;
    EXPECT_EQ(call(d, name, Json::object(), &handled), "") << name;
    EXPECT_FALSE(handled) << name;
  }
}

TEST(CommandTable, FirstFailingArgumentInReadOrderIsReported) {
  // Without an application the asynchronous entries run inline, so the reading order shows.
  const auto d = app::command_table();
  struct Case {
    const char* payload;
    const char* error;
  };
  // In the last case a null game is accepted and width reads fine, so the missing height is the
  // first failure.
  const Case cases[] = {
      {R"({"width":1024.5,"height":800})",
       "invalid args `width` for command `create_display_window`: invalid type: floating point `1024.5`, expected u32"},
      {R"({"width":-1,"height":800})",
       "invalid args `width` for command `create_display_window`: invalid value: integer `-1`, expected u32"},
      {R"({"width":4294967296,"height":800})",
       "invalid args `width` for command `create_display_window`: invalid value: integer `4294967296`, expected u32"},
      {R"({"game":7,"width":"x"})",
       "invalid args `game` for command `create_display_window`: invalid type: integer `7`, expected a string"},
      {R"({"game":null,"width":1024})",
       "invalid args `height` for command `create_display_window`: command create_display_window missing required key height"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(d, "create_display_window", Json::parse(c.payload)), shell::error_envelope(c.error)) << c.payload;
}
