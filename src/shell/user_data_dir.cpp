/*
 * Resolves the per-user data folder only from the values passed in; it reads no environment
 * itself.
 */
#include "shell/user_data_dir.hpp"

namespace shell {

std::optional<std::filesystem::path> user_data_dir(const char* xdg_data_home, const char* home,
                                                   const std::string& identifier) {
  if (xdg_data_home && *xdg_data_home) {
    std::filesystem::path p(xdg_data_home);
    // A relative XDG_DATA_HOME is ignored and falls through to HOME.
    if (p.is_absolute()) return p / identifier;
  }
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / identifier;
  return std::nullopt;
}

}  // namespace shell
