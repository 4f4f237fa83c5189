/*
 * Tests user_data_dir, which appends the app name to XDG_DATA_HOME when that is absolute and
 * otherwise to HOME plus ".local/share", and gives nullopt when neither can be used.
 */
#include "shell/user_data_dir.hpp"

#include <gtest/gtest.h>

namespace {

TEST(UserDataDir, AnAbsoluteXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::filesystem::path> dir;
  };
  const Case cases[] = {
      {"/data", "/home/a", "/data/kordo"},
      {"relative/data", "/home/a", "/home/a/.local/share/kordo"},  // a relative one is ignored
      {"", "/home/a", "/home/a/.local/share/kordo"},
      {nullptr, "/home/a", "/home/a/.local/share/kordo"},
      {"/data", nullptr, "/data/kordo"},
      {"relative", "", std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::user_data_dir(c.xdg, c.home, "kordo"), c.dir)
        << (c.xdg ? c.xdg : "<unset>") << " " << (c.home ? c.home : "<unset>");
  }
}

}  // namespace
