/*
 * Checks os::Fd, the single owner of a file descriptor, and the helpers around it. Ownership moves
 * so the descriptor is closed once, write_all keeps writing across short writes, read_from_start
 * reads from offset zero without moving the file position, and error_text formats an errno value.
 * CountingClose stands in for close in BasicFd so closing can be observed.
 */
#include "os/fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "os/error_text.hpp"

namespace {

// F_GETFD returns -1 for a descriptor that is not open.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

struct CountingClose {
  std::vector<int>* closed;
  int operator()(int fd) const {
    closed->push_back(fd);
    // Returns 0 like a successful close but closes nothing, so 7, 8 and 9 need not be real
    // descriptors.
    return 0;
  }
};

TEST(Fd, ClosesOnceWhateverHandsItOn) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  const int read_end = pipe_fds[0];
  {
    os::Fd a(read_end);
    os::Fd b(std::move(a));
    EXPECT_FALSE(a.valid());  // NOLINT(bugprone-use-after-move): a moved-from owner must hold nothing
    os::Fd c;
    c = std::move(b);
    EXPECT_EQ(c.get(), read_end);
    EXPECT_TRUE(is_open(read_end));
  }
  // Only c held the descriptor at the end of the scope, so its destructor alone closed it.
  EXPECT_FALSE(is_open(read_end));

  os::Fd write_end(pipe_fds[1]);
  EXPECT_EQ(write_end.close(), 0);
  EXPECT_EQ(write_end.close(), 0);  // closed already: nothing closed again
  EXPECT_FALSE(is_open(pipe_fds[1]));

  // A replaced descriptor is closed, a released one never.
  std::vector<int> closed;
  {
    os::BasicFd<CountingClose> fd(7, CountingClose{&closed});
    // Move-assigning closes 7 at once; 8 is closed when fd leaves the scope.
    fd = os::BasicFd<CountingClose>(8, CountingClose{&closed});
    os::BasicFd<CountingClose> kept(9, CountingClose{&closed});
    EXPECT_EQ(kept.release(), 9);
  }
  // Order matters: 7 from the assignment comes before 8 from the destructor, and 9 is absent.
  EXPECT_EQ(closed, (std::vector<int>{7, 8}));
}

TEST(Fd, WriteAllGoesOnAfterShortWrites) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  os::Fd read_end(pipe_fds[0]), write_end(pipe_fds[1]);
  // Far more than a pipe holds: the writes come back short until the reader has taken some.
  std::string bytes(1 << 20, '\0');
  // The pattern changes with position, so lost, repeated or reordered chunks show up in the
  // comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 11));
  std::string got;
  // The reader drains the pipe at the same time; without it the write would block once the pipe
  // buffer fills.
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(read_end.get(), buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  });
  EXPECT_EQ(os::write_all(write_end.get(), bytes), 0);
  // Closing the write end gives the reader end-of-file, which ends its loop before join.
  write_end.close();
  reader.join();
  EXPECT_EQ(got, bytes);

  // Writing to a pipe's read end fails, and write_all returns the errno value itself, not -1.
  EXPECT_EQ(os::write_all(read_end.get(), "x"), EBADF);
}

TEST(Fd, ReadFromStartReadsToTheEndAndLeavesTheOffset) {
  char name[] = "/tmp/fd-test-XXXXXX";
  os::Fd file(::mkstemp(name));
  ASSERT_TRUE(file.valid());
  ::unlink(name);
  ASSERT_EQ(os::write_all(file.get(), "whole file"), 0);
  std::string out(64, '\0');
  EXPECT_EQ(os::read_from_start(file.get(), out.data(), out.size()), 10);
  EXPECT_EQ(out.substr(0, 10), "whole file");
  // The read still starts at offset 0, and the file position stays at 10, where write_all left it.
  EXPECT_EQ(os::read_from_start(file.get(), out.data(), 5), 5);
  EXPECT_EQ(::lseek(file.get(), 0, SEEK_CUR), 10);

  errno = 0;
  // Unlike write_all, failure here is -1 with errno set.
  EXPECT_EQ(os::read_from_start(-1, out.data(), 1), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(ErrorText, TheSystemsMessageAndTheNumber) {
  EXPECT_EQ(os::error_text(EACCES), "Permission denied (os error 13)");
  EXPECT_EQ(os::error_text(EBUSY), "Device or resource busy (os error 16)");
}

}  // namespace
