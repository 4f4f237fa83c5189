// A file name as a page sends it to the image commands: a name the check lets through names a
// file directly inside the images folder, and a refused one is quoted in the answer so that it
// cannot break or forge a log line.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/command_error.hpp"
#include "app/commands/image_files.hpp"
#include "app/quoted.hpp"

namespace fs = std::filesystem;

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

bool has_line_break_or_control(std::string_view text) {
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

const fs::path kDataDir = "/home/operator/.local/share/kordo";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const fs::path dir = app::images_dir(kDataDir);

  if (app::is_bare_file_name(name)) {
    // Exactly one component below the folder, and no way out of it once normalised.
    const fs::path file = dir / name;
    require(file.parent_path() == dir);
    require(file.filename() == name);
    require(file.lexically_normal().parent_path() == dir);
    require(!has_line_break_or_control(name));
    const std::string answered = app::images::path(kDataDir, name);
    require(answered.size() > dir.string().size() + 1 && answered.rfind(dir.string() + "/", 0) == 0);
  } else {
    try {
      app::images::path(kDataDir, name);
      require(false);
    } catch (const app::CommandError& e) {
      const std::string_view text = e.what();
      require(text == "Invalid image file name: " + app::quoted(name));
      require(!has_line_break_or_control(text));
    }
  }

  const std::string mime = app::image_mime_type(name);
  require(mime == "image/png" || mime == "image/jpeg" || mime == "image/webp" || mime == "image/gif");
  return 0;
}
