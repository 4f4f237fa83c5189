/*
 * Tests that a window label accepts Unicode letters and digits plus '-', '/', ':' and '_', the
 * empty label included, and refuses spaces, dots, '?', bytes that are not UTF-8 and emoji; it also
 * checks the exact text reported for a label in use.
 */
#include "shell/window_label.hpp"

#include <gtest/gtest.h>

TEST(WindowLabel, UnicodeAlphanumericsAndFourPunctuationMarks) {
  for (const char* ok : {"main", "display-42-0", "display-default-0", "display--0", "a/b:c_d", "display-Überspiel-1",
                         "display-٣-0", "display-Ⅻ-0", ""})
    EXPECT_TRUE(shell::is_valid_window_label(ok)) << ok;
  for (const char* bad : {"display-a b-0", "display-a.b-0", "display-a?x=1-0", "display-\xff-0", "display-💥-0"})
    EXPECT_FALSE(shell::is_valid_window_label(bad)) << bad;
  EXPECT_EQ(shell::window_label_in_use("display-42-0"), "a window with label `display-42-0` already exists");
}
