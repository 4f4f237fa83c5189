#include "app/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>

#include "os/error_text.hpp"
#include "os/fd.hpp"

namespace fs = std::filesystem;

namespace app::file_io {
namespace {

// The temporary file of a write: ".save-", the writing process's id, "-", 16 hex digits,
// ".tmp". Never a name the pages make (theirs have no leading dot), and the process id tells
// whether the write that made it may still be running.
constexpr std::string_view kTempPrefix = ".save-";
constexpr std::string_view kTempSuffix = ".tmp";

std::string temp_name() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  char buf[64];
  std::snprintf(buf, sizeof buf, ".save-%ld-%016llx.tmp", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(rng()));
  return buf;
}

// The process that made a temporary file of a write; 0 when the name is not one.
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

// Removes the temporary files that writes of ended processes left behind (one killed
// mid-write), once per folder and process: the first write there looks through the folder,
// later ones do not.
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
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // its write may still be running
    ::unlink(it->path().c_str());
  }
}

}  // namespace

int write_replacing(const fs::path& dir, const fs::path& target, std::string_view bytes) {
  remove_left_temp_files(dir);
  fs::path tmp;
  os::Fd fd;
  for (int attempt = 0; attempt < 16 && !fd.valid(); ++attempt) {
    tmp = dir / temp_name();
    fd = os::Fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid() && errno != EEXIST) return errno;
  }
  if (!fd.valid()) return EEXIST;

  int err = os::write_all(fd.get(), bytes);
  if (!err && ::fsync(fd.get()) != 0) err = errno;
  if (fd.close() != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err) ::unlink(tmp.c_str());
  return err;
}

std::string read_regular_file(const fs::path& file) {
  const os::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!fd.valid()) throw ReadError(os::error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw ReadError(os::error_text(errno));
  if (S_ISDIR(st.st_mode)) throw ReadError(os::error_text(EISDIR));
  if (!S_ISREG(st.st_mode)) throw ReadError("not a regular file");
  std::string bytes(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0, '\0');
  const ssize_t got = os::read_from_start(fd.get(), bytes.data(), bytes.size());
  if (got < 0) throw ReadError(os::error_text(errno));
  bytes.resize(static_cast<std::size_t>(got));  // the file shrank meanwhile
  return bytes;
}

}  // namespace app::file_io
