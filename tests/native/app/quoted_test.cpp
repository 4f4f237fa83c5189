#include "app/quoted.hpp"

#include <gtest/gtest.h>

TEST(Quoted, EscapesQuotesBackslashesAndEveryControlCharacter) {
  struct Case {
    const char* text;
    const char* quoted;
  };
  const Case cases[] = {
      {"C:\\Users\\a.png", R"("C:\\Users\\a.png")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\tb\rc\nd", R"("a\tb\rc\nd")"},
      {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      // The C1 range, U+0080 to U+009F (U+0085 ends a line for some readers).
      {"a\xc2\x80z", R"("a\u{80}z")"},
      {"a\xc2\x85z", R"("a\u{85}z")"},
      {"a\xc2\x9fz", R"("a\u{9f}z")"},
      // Printable text around it stays as it is: U+00A0, é, ✓.
      {"\xc2\xa0\xc3\xa9\xe2\x9c\x93", "\"\xc2\xa0\xc3\xa9\xe2\x9c\x93\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::quoted(c.text), c.quoted) << c.text;
}

TEST(Quoted, LogSafeQuotesOnlyTextWithAControlCharacter) {
  struct Case {
    const char* text;
    const char* logged;
  };
  const Case cases[] = {
      {"Desk Cam (0)", "Desk Cam (0)"},
      {R"(say "hi" C:\x)", R"(say "hi" C:\x)"},  // quotes and backslashes alone need no quoting
      {"a\nb", R"("a\nb")"},
      {"a\x7f", R"("a\u{7f}")"},
      {"a\xc2\x85z", R"("a\u{85}z")"},
      {"a\xc2\x9f", R"("a\u{9f}")"},
      {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},  // U+00A0 follows the C1 range
      {"a\xc2", "a\xc2"},                        // a lead byte at the end is no control
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::log_safe(c.text), c.logged) << c.text;
    EXPECT_EQ(app::has_control(c.text), std::string(c.text) != c.logged) << c.text;
  }
}
