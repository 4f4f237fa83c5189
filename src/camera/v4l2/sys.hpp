#pragma once
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The system calls the V4L2 backend makes, behind one seam so that tests can drive the backend
// with a scripted driver. Failures answer -1 (MAP_FAILED for mmap) with errno set, as the
// calls themselves do.
namespace camera::v4l2 {

class Sys {
 public:
  virtual ~Sys() = default;
  // The /dev/videoN nodes in number order; throws CameraError when /dev cannot be listed.
  virtual std::vector<std::string> video_nodes() = 0;
  virtual int open(const std::string& path) = 0;  // read-write, non-blocking, close-on-exec
  virtual int close(int fd) = 0;
  virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual void* mmap(std::size_t length, int fd, off_t offset) = 0;
  virtual int munmap(void* address, std::size_t length) = 0;
  // Waits for the node to have a frame: >0 ready, 0 timed out, -1 failed.
  virtual int poll(int fd, int timeout_ms) = 0;
};

// The real calls.
std::shared_ptr<Sys> system_calls();

}  // namespace camera::v4l2
