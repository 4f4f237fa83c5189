#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/operation.hpp"

namespace shell {
class AppHandle;
}

namespace app {

// Commands of the images folder ($XDG_DATA_HOME/kordo/images, beside the database). Each body
// runs on the runtime's pool for blocking work and throws app::CommandError with the text the
// page receives.
std::string save_background_image(shell::AppHandle& app, const std::string& file_name, const std::string& image_data);
void delete_background_image(shell::AppHandle& app, const std::string& file_name);
std::string get_background_image_path(shell::AppHandle& app, const std::string& file_name);
// The whole file read, answered as a data URL.
std::string get_background_image_data(shell::AppHandle& app, const std::string& file_name);

// save_background_image, delete_background_image, get_background_image_path and
// get_background_image_data, each on the blocking pool.
shell::OperationTable image_file_commands();

// The folder every command uses: the per-user data folder, then "images".
std::filesystem::path images_dir(const std::filesystem::path& data_dir);

// A bare file name: not "", "." or "..", and free of "/", "\", ":" and control characters.
bool is_bare_file_name(std::string_view name);

// "image/jpeg", "image/webp", "image/gif", else "image/png", by the text after the last "."
// (a leading dot starts no extension), compared case-blind.
std::string image_mime_type(std::string_view file_name);

// The same bodies, given the per-user data folder directly (nullopt when it cannot be found),
// so they can run without an application.
namespace images {

std::string save(const std::optional<std::filesystem::path>& data_dir, const std::string& file_name,
                 const std::string& image_data);
void remove(const std::optional<std::filesystem::path>& data_dir, const std::string& file_name);
std::string path(const std::optional<std::filesystem::path>& data_dir, const std::string& file_name);
std::string data_url(const std::optional<std::filesystem::path>& data_dir, const std::string& file_name);

}  // namespace images

}  // namespace app
