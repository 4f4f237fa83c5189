#include "app/commands/image_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <future>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <system_error>

#include "app/base64.hpp"
#include "app/command_error.hpp"
#include "app/log.hpp"
#include "app/quoted.hpp"
#include "shell/app_handle.hpp"
#include "shell/command_args.hpp"
#include "shell/runtime.hpp"
#include "shell/utf8.hpp"

namespace fs = std::filesystem;

namespace app {
namespace {

// The start line repeats the name as the page gave it.
void log_start(const char* what, const std::string& name) { out_line(what + log_safe(name)); }

std::string os_error(int code) {
  return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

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

// The temporary file of a save: ".save-", the saving process's id, "-", 16 hex digits, ".tmp".
// Never a name the pages make (theirs have no leading dot), and the process id tells whether the
// save that made it may still be running.
constexpr std::string_view kTempPrefix = ".save-";
constexpr std::string_view kTempSuffix = ".tmp";

std::string temp_name() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  char buf[64];
  std::snprintf(buf, sizeof buf, ".save-%ld-%016llx.tmp", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(rng()));
  return buf;
}

// The process that made a temporary file of a save; 0 when the name is not one.
pid_t temp_owner(std::string_view name) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return 0;
  name.remove_prefix(kTempPrefix.size());
  const auto dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos) return 0;
  long pid = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 1'000'000'000) return 0;
    pid = pid * 10 + (c - '0');
  }
  return static_cast<pid_t>(pid);
}

// Removes the temporary files that saves of ended processes left behind (one killed mid-write),
// once per folder and process: the first save there looks through the folder, later ones do not.
void remove_left_temp_files(const fs::path& dir) {
  static std::mutex mutex;
  static std::set<std::string> done;
  {
    std::lock_guard lock(mutex);
    if (!done.insert(dir.string()).second) return;
  }
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t owner = temp_owner(name);
    if (owner == 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // its save may still be running
    ::unlink(it->path().c_str());
  }
}

// Writes the bytes to a fresh file in dir and renames it over target, so the target name only
// ever holds a complete picture. Answers 0 or the errno of the failed step.
int write_replacing(const fs::path& dir, const fs::path& target, const std::string& bytes) {
  remove_left_temp_files(dir);
  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = dir / temp_name();
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;

  int err = 0;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err) ::unlink(tmp.c_str());
  return err;
}

[[noreturn]] void read_failure(const std::string& cause) { throw CommandError("Failed to read image file: " + cause); }

// Reads a regular file whole. Opened without blocking (a FIFO would wait for a writer) and
// without following a final link (which could lead out of the folder); at most the size the
// file has when opened is read (a device such as /dev/zero never ends).
std::string read_whole(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) read_failure(os_error(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    read_failure(os_error(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    read_failure(S_ISDIR(st.st_mode) ? os_error(EISDIR) : std::string("not a regular file"));
  }
  std::string bytes(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0, '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t r = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (r == 0) break;  // the file shrank meanwhile
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      read_failure(os_error(err));
    }
    done += static_cast<std::size_t>(r);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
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
  return "image/png";  // any other name, ".bmp" and ".svg" included: intended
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
    if (ec) throw CommandError("Failed to create images directory: " + os_error(ec.value()));
  }

  std::string bytes;
  try {
    bytes = base64_decode(image_data);
  } catch (const Base64Error& e) {
    throw CommandError(std::string("Failed to decode base64 image data: ") + e.what());
  }

  const fs::path file = dir / file_name;
  if (const int err = write_replacing(dir, file, bytes)) {
    throw CommandError("Failed to write image file: " + os_error(err));
  }
  const std::string full = utf8_lossy(file.string());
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
    throw CommandError("Failed to delete image file: " + os_error(err));
  }
  out_line("Background image deleted: " + app::quoted(utf8_lossy(file.string())));
}

std::string path(const std::optional<fs::path>& data_dir, const std::string& file_name) {
  check_name(file_name);
  return utf8_lossy((require_images_dir(data_dir) / file_name).string());
}

std::string data_url(const std::optional<fs::path>& data_dir, const std::string& file_name,
                     const BlockingRunner& run_blocking) {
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
    bytes = run_blocking([file] { return read_whole(file); });
  } catch (const std::future_error&) {
    throw CommandError("Failed to read image file: background task failed");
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
  // The command already runs on the blocking pool: the read runs here, and no thread waits on
  // another.
  return images::data_url(app.app_data_dir(), file_name,
                          [](const std::function<std::string()>& read) { return read(); });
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
