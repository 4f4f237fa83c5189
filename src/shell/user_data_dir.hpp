#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace shell {

// The per-user application folder, from the given environment values: <XDG_DATA_HOME>/<identifier>
// when XDG_DATA_HOME is an absolute path, else <HOME>/.local/share/<identifier>; none without
// either. Only found, never created here.
std::optional<std::filesystem::path> user_data_dir(const char* xdg_data_home, const char* home,
                                                   const std::string& identifier);

}  // namespace shell
