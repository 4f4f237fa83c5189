#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string_view>
#include <utility>

namespace os {

// close(2), for the descriptors the program opens itself.
struct SystemClose {
  int operator()(int fd) const;
};

// Owns one file descriptor and closes it once: when dropped, replaced or closed. Close says how;
// a seam of its own closes the descriptors of a scripted driver in the camera backend's tests.
template <class Close = SystemClose>
class BasicFd {
 public:
  BasicFd() = default;
  explicit BasicFd(int fd, Close close = {}) : fd_(fd), close_(std::move(close)) {}
  BasicFd(BasicFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)), close_(std::move(other.close_)) {}
  BasicFd& operator=(BasicFd&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
      close_ = std::move(other.close_);
    }
    return *this;
  }
  BasicFd(const BasicFd&) = delete;
  BasicFd& operator=(const BasicFd&) = delete;
  ~BasicFd() { close(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // The descriptor, no longer owned.
  int release() { return std::exchange(fd_, -1); }
  // Closes it now: 0, or -1 with errno set, since a write's failure may first show here.
  int close() { return fd_ < 0 ? 0 : close_(std::exchange(fd_, -1)); }

 private:
  int fd_ = -1;
  [[no_unique_address]] Close close_;
};

using Fd = BasicFd<>;

// Writes every byte, going on after short writes and interruptions: 0, or the errno of the
// write that failed.
int write_all(int fd, std::string_view bytes);

// Reads from the start of the file into data until size bytes are in or the file ends: the
// count, or -1 with errno set. The descriptor's own offset is left where it was.
ssize_t read_from_start(int fd, char* data, std::size_t size);

}  // namespace os
