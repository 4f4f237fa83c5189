/*
 * RealSys passes every Sys call straight to the POSIX call it names, adding only the /dev scan and
 * a retry of ioctl on EINTR. system_calls hands out a new instance behind the Sys interface.
 */
#include "camera/v4l2/sys.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "camera/camera.hpp"
#include "os/error_text.hpp"

namespace camera::v4l2 {
namespace {

class RealSys final : public Sys {
 public:
  std::vector<std::string> video_nodes() override {
    DIR* dir = ::opendir("/dev");
    if (!dir) throw CameraError("cannot list /dev: " + os::error_text(errno));
    std::vector<std::pair<unsigned long, std::string>> found;
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      // Needs "video" followed by at least one more character, and 566 demands that all the rest
      // be digits, so "video0" is kept and "video-foo" is not.
      if (name.rfind("video", 0) != 0 || name.size() == 5) continue;
      const std::string digits = name.substr(5);
      if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      found.emplace_back(std::strtoul(digits.c_str(), nullptr, 10), "/dev/" + name);
    }
    ::closedir(dir);
    // Sorting on the parsed number puts video10 after video2. Equal numbers, such as video01 and
    // video1, fall back to path order.
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
  }
  int open(const std::string& path) override { return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); }
  int close(int fd) override { return ::close(fd); }
  int ioctl(int fd, unsigned long request, void* arg) override {
    int r;
    // Retried on EINTR so a signal arriving mid-call does not fail the ioctl.
    do r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
  }
  void* mmap(std::size_t length, int fd, off_t offset) override {
    return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
  }
  int munmap(void* address, std::size_t length) override { return ::munmap(address, length); }
  // Not retried here: a -1 with EINTR reaches the caller, and read_frame loops on it.
  int poll(int fd, int timeout_ms) override {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeout_ms);
  }
};

}  // namespace

std::shared_ptr<Sys> system_calls() { return std::make_shared<RealSys>(); }

}  // namespace camera::v4l2
