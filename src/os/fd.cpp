/*
 * Closes descriptors and runs write and pread loops that retry on EINTR and carry on after short
 * transfers.
 */
#include "os/fd.hpp"

#include <unistd.h>

#include <cerrno>

namespace os {

int SystemClose::operator()(int fd) const { return ::close(fd); }

int write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress: never loop for ever
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

ssize_t read_from_start(int fd, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // The offset is always done, so a retry continues where the last read stopped, and the
    // descriptor's own offset never moves.
    const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(done));
    // Zero means end of file; the count read so far is returned, which may be less than size.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace os
