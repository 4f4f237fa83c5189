/*
 * Tests three text checks that return their input unchanged when it passes and throw
 * std::invalid_argument when it does not: a version of exactly three dot-separated numbers, a
 * window-label pattern, and a development URL.
 */
#include "shell/config_checks.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ConfigTexts, VersionIsThreeNumbers) {
  for (const char* ok : {"0.1.2", "10.0.0", "1.22.333"}) EXPECT_EQ(shell::checked_version(ok), ok);
  // Leading zeros, surrounding spaces, a sign, a trailing '-' and a number as long as 1234567890
  // are all refused.
  for (const char* bad : {"", "0.1", "0.1.2.3", "0.1.", ".1.2", "0..2", "01.1.2", "a.b.c", "0.1.2-", " 0.1.2", "0.1.2 ",
                          "-1.0.0", "1234567890.0.0"})
    EXPECT_THROW(shell::checked_version(bad), std::invalid_argument) << bad;
}

TEST(ConfigTexts, LabelPatternHoldsLabelCharactersAndStars) {
  // Non-ASCII UTF-8 letters pass; '*' is the one wildcard accepted, and '?', '.', spaces and
  // brackets are refused.
  for (const char* ok : {"main", "display-*", "*", "a/b:c_d", "fen\xc3\xaatre"})
    EXPECT_EQ(shell::checked_label_pattern(ok), ok);
  for (const char* bad : {"", "main window", "display-?", "a.b", "tab\there", "[main]"})
    EXPECT_THROW(shell::checked_label_pattern(bad), std::invalid_argument) << bad;
}

TEST(ConfigTexts, DevelopmentAddressNeedsHostPortAndPath) {
  EXPECT_EQ(shell::checked_dev_url("http://localhost:1420/"), "http://localhost:1420/");
  // A scheme with "://", a host, a port from 1 to 65535 and a trailing path are each required.
  for (const char* bad :
       {"", "localhost:1420/", "http://localhost/", "http://localhost:1420", "http://:1420/", "http://localhost:/",
        "http://localhost:65536/", "http://localhost:0/", "http://localhost:14x0/", "https//localhost:1420/"})
    EXPECT_THROW(shell::checked_dev_url(bad), std::invalid_argument) << bad;
}

}  // namespace
