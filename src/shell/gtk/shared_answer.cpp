#include "shell/gtk/shared_answer.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace shell::gtk {

namespace {

// A sealed memory file holding the text, or -1 when the system gives none.
int share(const std::string& text) {
  const int fd = memfd_create("plexadrome-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  // The page maps what the host wrote; neither side may change its size or bytes from here.
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

Answer::Answer(std::string envelope, bool may_share) : text_(std::move(envelope)) {
  if (!may_share || text_.size() < kLargeReplyBytes) return;
  fd_ = share(text_);
  if (fd_ < 0) return;
  size_ = text_.size();
  std::string().swap(text_);
}

Answer::Answer(Answer&& other) noexcept
    : text_(std::move(other.text_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

Answer::~Answer() {
  if (fd_ >= 0) close(fd_);
}

std::string Answer::text() && {
  if (fd_ < 0) return std::move(text_);
  return text();
}

std::string Answer::text() const& {
  if (fd_ < 0) return text_;
  std::string out(size_, '\0');
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return out;
}

}  // namespace shell::gtk
