#pragma once
// No GTK here: the answer's file is plain system calls, tested without a window.
#include <cstddef>
#include <cstdint>
#include <string>

#include "os/fd.hpp"

namespace shell::gtk {

// Answers from this size on go to the page as a shared memory file: a script message reply
// turns its text into a script string and copies it on the main thread and in the web process
// at some 30 ns a byte, where a shared file is written once and read in place.
inline constexpr std::size_t kLargeReplyBytes = std::size_t{256} * 1024;

// One answer on its way to the page. A large one is written to a sealed memory file by the
// thread that settles the call, so the main thread never copies it; the rest keep their text.
class Answer {
 public:
  Answer(std::string envelope, bool may_share);
  Answer(Answer&& other) noexcept = default;
  Answer& operator=(Answer&&) = delete;
  Answer(const Answer&) = delete;

  bool shared() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  std::uint64_t size() const { return size_; }
  // The text: kept, or read back from the file.
  std::string text() const&;
  std::string text() &&;

 private:
  std::string text_;
  os::Fd fd_;
  std::uint64_t size_ = 0;
};

}  // namespace shell::gtk
