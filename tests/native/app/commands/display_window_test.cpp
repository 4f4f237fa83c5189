/*
 * Checks plan_display_window, which turns an optional game parameter and an optional display index
 * into a window label, a viewer address, a title and a log line, and checks percent_encode.
 */
#include "app/commands/display_window.hpp"

#include <gtest/gtest.h>

TEST(DisplayWindowPlan, LabelAddressTitleAndLogLine) {
  using O = std::optional<std::string>;
  using I = std::optional<std::uint32_t>;
  // One case per row reads best.
  // clang-format off
  struct Case { O game; I index; const char* label; const char* url; const char* title; const char* line; };
  // A missing game reads "default" everywhere but the address, which then carries no game
  // parameter. The title counts from 1, so index 4294967295 shows 4294967296 without wrapping.
  // Only the address percent-encodes the game, and the log line quotes it with backslash escapes.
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
      {R"(a&mode=x "q"\)", {}, R"(display-a&mode=x "q"\-0)", "viewer.html?mode=display&game=a%26mode%3Dx%20%22q%22%5C",
       R"(Plexadrome Display - a&mode=x "q"\ (1))", R"(Game parameter: "a&mode=x \"q\"\\", Display Index: 0)"},
  };
  // clang-format on
  for (const auto& c : cases) {
    auto plan = app::plan_display_window(c.game, c.index);
    EXPECT_EQ(plan.label, c.label);
    EXPECT_EQ(plan.url, c.url);
    EXPECT_EQ(plan.title, c.title);
    EXPECT_EQ(plan.game_line, c.line);
  }
  // A string of digits alone passes through percent_encode unchanged.
  EXPECT_EQ(app::percent_encode("5170893481287680"), "5170893481287680");
}
