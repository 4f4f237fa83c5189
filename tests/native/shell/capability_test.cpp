/*
 * Checks window label patterns and grant lookup. label_pattern_matches compares a whole label
 * against a pattern in which each star stands for any run of characters, including none.
 * grant_allows finds a grant by exact command name, matches the label against that grant's
 * patterns, and refuses everything when its last argument is false.
 */
#include "shell/capability.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LabelPattern, WholeLabelMatchWithStarForAnyRun) {
  struct Case {
    const char* pattern;
    const char* label;
    bool match;
  };
  // Stars are the only wildcard: every other character, case included, must match exactly, and
  // consecutive stars act as one.
  const Case cases[] = {
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "Main", false},
      {"main", "mai", false},
      {"main", "", false},
      {"display-*", "display-42-0", true},
      {"display-*", "display-default-0", true},
      {"display-*", "display-", true},  // the run may be empty
      {"display-*", "Display-1", false},
      {"display-*", "display", false},
      {"display-*", "xdisplay-1", false},  // the pattern is anchored at the start
      {"*", "", true},
      {"*", "anything", true},
      {"**", "a", true},
      {"*-0", "display-42-0", true},
      {"*-0", "display-42-01", false},  // and at the end
      {"a*b*c", "abc", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYc-", false},
      {"a*a", "a", false},  // one character cannot serve both ends
      {"", "", true},
      {"", "x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::label_pattern_matches(c.pattern, c.label), c.match) << c.pattern << " vs " << c.label;
}

TEST(LabelPattern, ManyStarsStayFast) {
  // A back-tracking matcher would take exponential time here.
  std::string pattern;
  for (int i = 0; i < 30; ++i) pattern += "*a";
  pattern += "b";
  // The final b never appears in the label, so the answer is false and must come back in ordinary
  // test time.
  EXPECT_FALSE(shell::label_pattern_matches(pattern, std::string(200, 'a')));
}

TEST(GrantCheck, ExactRowTrustedOriginAndMatchingPattern) {
  const std::vector<shell::CapabilityGrant> grants = {
      {"plugin:window|title", {"main"}},
      {"plugin:sql|execute", {"main", "display-*"}},
  };
  // display-7-1 matches the display-* pattern of the sql grant.
  EXPECT_TRUE(shell::grant_allows(grants, "plugin:sql|execute", "display-7-1", true));
  EXPECT_TRUE(shell::grant_allows(grants, "plugin:window|title", "main", true));
  // The title grant lists only main, so a display window is refused even though the sql grant
  // admits it.
  EXPECT_FALSE(shell::grant_allows(grants, "plugin:window|title", "display-7-1", true));
  EXPECT_FALSE(shell::grant_allows(grants, "plugin:sql|execute", "main", false));
  // Command names must match in full: a shorter prefix, a trailing space or a different case are
  // all refused.
  EXPECT_FALSE(shell::grant_allows(grants, "plugin:sql|execut", "main", true));
  EXPECT_FALSE(shell::grant_allows(grants, "plugin:sql|execute ", "main", true));
  EXPECT_FALSE(shell::grant_allows(grants, "plugin:SQL|execute", "main", true));
  // An empty grant list allows nothing.
  EXPECT_FALSE(shell::grant_allows({}, "plugin:sql|execute", "main", true));
}

}  // namespace
