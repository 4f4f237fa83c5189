#include <gtest/gtest.h>

#include "app/command_table.hpp"
#include "app/commands/display_window.hpp"
#include "shell/operation.hpp"

using shell::Json;

namespace {

std::string call(const shell::OperationTable& table, const std::string& name, shell::Payload payload,
                 bool* handled = nullptr) {
  std::string out;
  shell::CommandRequest req;
  req.name = name;
  req.payload = std::move(payload);
  req.reply = std::make_shared<shell::CallbackReply>([&](std::string env) { out = std::move(env); });
  const shell::Operation* entry = shell::find_operation(table, name);
  if (handled) *handled = entry != nullptr;
  if (entry) shell::run_operation(*entry, std::move(req), shell::RunnerTexts("command " + name + " failed"));
  return out;
}

}  // namespace

TEST(Greet, AnswersAtOnceAndRefusesBadArguments) {
  const auto d = app::command_table();
  struct Case { const char* payload; const char* envelope; };
  const Case cases[] = {
      {R"({"name":"Ada"})", R"({"ok":true,"value":"Hello, Ada! Welcome to Plexadrome!"})"},
      {R"({"name":""})", R"({"ok":true,"value":"Hello, ! Welcome to Plexadrome!"})"},
      {R"({"name":"Ada","fileName":"x"})", R"({"ok":true,"value":"Hello, Ada! Welcome to Plexadrome!"})"},
      {R"({"name":5})", R"({"ok":false,"error":"invalid args `name` for command `greet`: invalid type: integer `5`, expected a string"})"},
      {R"({})", R"({"ok":false,"error":"invalid args `name` for command `greet`: command greet missing required key name"})"},
      {R"({"name":null})", R"({"ok":false,"error":"invalid args `name` for command `greet`: invalid type: null, expected a string"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(d, "greet", Json::parse(c.payload)), c.envelope) << c.payload;
}

TEST(CommandTable, UnknownNamesAreNotHandled) {
  const auto d = app::command_table();
  for (const char* name : {"Greet", "greet ", "plugin:sql|load", "", "create_display_Window"}) {
    bool handled = true;
    EXPECT_EQ(call(d, name, Json::object(), &handled), "") << name;
    EXPECT_FALSE(handled) << name;
  }
}

TEST(CommandTable, FirstFailingArgumentInReadOrderIsReported) {
  // Without an application the asynchronous entries run inline, so the reading order shows.
  const auto d = app::command_table();
  struct Case { const char* payload; const char* error; };
  const Case cases[] = {
      {R"({"width":1024.5,"height":800})", "invalid args `width` for command `create_display_window`: invalid type: floating point `1024.5`, expected u32"},
      {R"({"width":-1,"height":800})", "invalid args `width` for command `create_display_window`: invalid value: integer `-1`, expected u32"},
      {R"({"width":4294967296,"height":800})", "invalid args `width` for command `create_display_window`: invalid value: integer `4294967296`, expected u32"},
      {R"({"game":7,"width":"x"})", "invalid args `game` for command `create_display_window`: invalid type: integer `7`, expected a string"},
      {R"({"game":null,"width":1024})", "invalid args `height` for command `create_display_window`: command create_display_window missing required key height"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(d, "create_display_window", Json::parse(c.payload)), shell::error_envelope(c.error)) << c.payload;
}

TEST(DisplayWindowPlan, LabelAddressTitleAndLogLine) {
  using O = std::optional<std::string>;
  using I = std::optional<std::uint32_t>;
  struct Case { O game; I index; const char* label; const char* url; const char* title; const char* line; };
  const Case cases[] = {
      {{}, {}, "display-default-0", "viewer.html?mode=display", "Plexadrome Display - default (1)",
       "Game parameter: \"default\", Display Index: 0"},
      {"42", {}, "display-42-0", "viewer.html?mode=display&game=42", "Plexadrome Display - 42 (1)",
       "Game parameter: \"42\", Display Index: 0"},
      {"42", 2u, "display-42-2", "viewer.html?mode=display&game=42&displayIndex=2", "Plexadrome Display - 42 (3)",
       "Game parameter: \"42\", Display Index: 2"},
      {{}, 3u, "display-default-3", "viewer.html?mode=display&displayIndex=3", "Plexadrome Display - default (4)",
       "Game parameter: \"default\", Display Index: 3"},
      {"", {}, "display--0", "viewer.html?mode=display&game=", "Plexadrome Display -  (1)",
       "Game parameter: \"\", Display Index: 0"},
      {"9", 4294967295u, "display-9-4294967295", "viewer.html?mode=display&game=9&displayIndex=4294967295",
       "Plexadrome Display - 9 (4294967296)", "Game parameter: \"9\", Display Index: 4294967295"},
      {"a&mode=x \"q\"\\", {}, "display-a&mode=x \"q\"\\-0", "viewer.html?mode=display&game=a%26mode%3Dx%20%22q%22%5C",
       "Plexadrome Display - a&mode=x \"q\"\\ (1)", "Game parameter: \"a&mode=x \\\"q\\\"\\\\\", Display Index: 0"},
  };
  for (const auto& c : cases) {
    auto plan = app::plan_display_window(c.game, c.index);
    EXPECT_EQ(plan.label, c.label);
    EXPECT_EQ(plan.url, c.url);
    EXPECT_EQ(plan.title, c.title);
    EXPECT_EQ(plan.game_line, c.line);
  }
  EXPECT_EQ(app::percent_encode("5170893481287680"), "5170893481287680");
}
