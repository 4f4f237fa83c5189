#include "app/commands/image_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "app/base64.hpp"
#include "app/command_error.hpp"
#include "app/file_io.hpp"
#include "app/log.hpp"
#include "app/quoted.hpp"
#include "os/error_text.hpp"
#include "shell/app_handle.hpp"
#include "shell/command_args.hpp"
#include "shell/utf8.hpp"

namespace fs = std::filesystem;

namespace app {
namespace {

// The start line repeats the name as the page gave it.
void log_start(const char* what, const std::string& name) { out_line(what + log_safe(name)); }

// Paths answered to the page must be valid UTF-8 text; bytes of the data folder that are not
// are shown as U+FFFD.
std::string utf8_lossy(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    // A broken sequence's longest valid prefix becomes one U+FFFD.
    const shell::Utf8Step step = shell::utf8_step(bytes, i);
    if (step.whole)
      out.append(bytes, i, step.length);
    else
      out += "\xef\xbf\xbd";
    i += step.length;
  }
  return out;
}

void check_name(const std::string& name) {
  if (!is_bare_file_name(name)) throw CommandError("Invalid image file name: " + app::quoted(name));
}

fs::path require_images_dir(const std::optional<fs::path>& data_dir) {
  if (!data_dir) throw CommandError("Failed to get app data directory: unknown path");
  return images_dir(*data_dir);
}

// ENOTDIR: a file stands where a folder of the path should be, so the name cannot exist either.
bool is_missing(int err) { return err == ENOENT || err == ENOTDIR; }

}  // namespace

fs::path images_dir(const fs::path& data_dir) { return data_dir / "images"; }

bool is_bare_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::string image_mime_type(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  std::string ext;
  if (dot != std::string_view::npos && dot != 0) {
    for (char c : file_name.substr(dot + 1)) {
      ext += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "webp") return "image/webp";
  if (ext == "gif") return "image/gif";
  // Any other name too, ".bmp" and ".svg" included: callers get one of four types only, and the
  // web view tells a raster picture's format from its bytes.
  return "image/png";
}

namespace images {

std::string save(const std::optional<fs::path>& data_dir, const std::string& file_name, const std::string& image_data) {
  log_start("Saving background image: ", file_name);
  check_name(file_name);
  const fs::path dir = require_images_dir(data_dir);

  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw CommandError("Failed to create images directory: " + os::error_text(ec.value()));
  }

  std::string bytes;
  try {
    bytes = base64_decode(image_data);
  } catch (const Base64Error& e) {
    throw CommandError(std::string("Failed to decode base64 image data: ") + e.what());
  }

  const fs::path file = dir / file_name;
  if (const int err = file_io::write_replacing(dir, file, bytes)) {
    throw CommandError("Failed to write image file: " + os::error_text(err));
  }
  std::string full = utf8_lossy(file.string());
  out_line("Background image saved to: " + app::quoted(full));
  return full;
}

void remove(const std::optional<fs::path>& data_dir, const std::string& file_name) {
  log_start("Deleting background image: ", file_name);
  check_name(file_name);
  const fs::path file = require_images_dir(data_dir) / file_name;
  // unlink, never a recursive remove: a folder of that name stays and is reported.
  if (::unlink(file.c_str()) != 0) {
    const int err = errno;
    if (is_missing(err)) return;
    throw CommandError("Failed to delete image file: " + os::error_text(err));
  }
  out_line("Background image deleted: " + app::quoted(utf8_lossy(file.string())));
}

std::string path(const std::optional<fs::path>& data_dir, const std::string& file_name) {
  check_name(file_name);
  return utf8_lossy((require_images_dir(data_dir) / file_name).string());
}

std::string data_url(const std::optional<fs::path>& data_dir, const std::string& file_name) {
  log_start("Getting background image data for: ", file_name);
  check_name(file_name);
  const fs::path file = require_images_dir(data_dir) / file_name;

  // Whatever keeps the attributes from being read, the file counts as not found (the pages
  // rely on that text). A link is looked at itself, not followed.
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) {
    throw CommandError("Image file not found: " + app::quoted(utf8_lossy(file.string())));
  }

  std::string bytes;
  try {
    bytes = file_io::read_regular_file(file);
  } catch (const file_io::ReadError& e) {
    throw CommandError(std::string("Failed to read image file: ") + e.what());
  }

  const std::string mime = image_mime_type(file_name);
  std::string url;
  url.reserve(5 + mime.size() + 8 + (bytes.size() + 2) / 3 * 4);
  url += "data:";
  url += mime;
  url += ";base64,";
  base64_encode_append(url, bytes);
  out_line("Generated data URL with length: " + std::to_string(url.size()));
  return url;
}

}  // namespace images

std::string save_background_image(shell::AppHandle& app, const std::string& file_name, const std::string& image_data) {
  return images::save(app.app_data_dir(), file_name, image_data);
}

void delete_background_image(shell::AppHandle& app, const std::string& file_name) {
  images::remove(app.app_data_dir(), file_name);
}

std::string get_background_image_path(shell::AppHandle& app, const std::string& file_name) {
  return images::path(app.app_data_dir(), file_name);
}

std::string get_background_image_data(shell::AppHandle& app, const std::string& file_name) {
  // The command runs on the blocking pool already: the read runs here, and no thread waits on
  // another.
  return images::data_url(app.app_data_dir(), file_name);
}

shell::OperationTable image_file_commands() {
  using shell::read_arg;
  using shell::RunsOn;
  return {
      {"save_background_image",
       [](shell::CommandRequest& r) -> shell::Json {
         auto file = read_arg<std::string>(r, "fileName");
         auto data = read_arg<std::string>(r, "imageData");
         return save_background_image(*r.app, file, data);
       },
       RunsOn::blocking},
      {"delete_background_image",
       [](shell::CommandRequest& r) -> shell::Json {
         delete_background_image(*r.app, read_arg<std::string>(r, "fileName"));
         return nullptr;
       },
       RunsOn::blocking},
      {"get_background_image_path",
       [](shell::CommandRequest& r) -> shell::Json {
         return get_background_image_path(*r.app, read_arg<std::string>(r, "fileName"));
       },
       RunsOn::blocking},
      {"get_background_image_data",
       [](shell::CommandRequest& r) -> shell::Json {
         return get_background_image_data(*r.app, read_arg<std::string>(r, "fileName"));
       },
       RunsOn::blocking},
  };
}

}  // namespace app
