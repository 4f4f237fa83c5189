#include "shell/gtk/shared_answer.hpp"

#include <fcntl.h>
#include <sys/mman.h>

#include <utility>

namespace shell::gtk {

namespace {

// A sealed memory file holding the text; none when the system gives none.
os::Fd share(const std::string& text) {
  os::Fd fd(memfd_create("plexadrome-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd.valid() || os::write_all(fd.get(), text) != 0) return {};
  // The page maps what the host wrote; neither side may change its size or bytes from here.
  if (fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) return {};
  return fd;
}

}  // namespace

Answer::Answer(std::string envelope, bool may_share) : text_(std::move(envelope)) {
  if (!may_share || text_.size() < kLargeReplyBytes) return;
  fd_ = share(text_);
  if (!fd_.valid()) return;
  size_ = text_.size();
  std::string().swap(text_);
}

std::string Answer::text() && {
  if (!fd_.valid()) return std::move(text_);
  return text();
}

std::string Answer::text() const& {
  if (!fd_.valid()) return text_;
  std::string out(size_, '\0');
  const ssize_t got = os::read_from_start(fd_.get(), out.data(), out.size());
  out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return out;
}

}  // namespace shell::gtk
