#include "shell/gtk/shared_answer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace {

using shell::gtk::Answer;
using shell::gtk::kLargeReplyBytes;

std::string text_of(std::size_t size) {
  // Several-byte characters and escapes across the whole length, as a real envelope has.
  std::string s = R"({"ok":true,"value":")";
  while (s.size() + 2 < size) s += "Zo\xc3\xab \\\" \xf0\x9f\x92\xa5 ";
  s.resize(size - 2);
  return s + "\"}";
}

TEST(SharedAnswer, OnlyLargeAnswersThatMayBeSharedGoToASealedFileOfExactlyTheirText) {
  struct Case {
    std::size_t size;
    bool may_share;
    bool shared;
  };
  for (const Case c : {Case{kLargeReplyBytes - 1, true, false}, Case{kLargeReplyBytes, true, true},
                       Case{3 * kLargeReplyBytes + 7, true, true}, Case{3 * kLargeReplyBytes, false, false}}) {
    SCOPED_TRACE(c.size);
    const std::string text = text_of(c.size);
    const Answer answer(text, c.may_share);
    ASSERT_EQ(answer.shared(), c.shared);
    EXPECT_EQ(answer.text(), text);
    if (!c.shared) continue;
    struct stat st {};
    ASSERT_EQ(fstat(answer.fd(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), answer.size());
    EXPECT_EQ(answer.size(), text.size());
    // What the page maps cannot change under it, and nobody can lift the seals.
    EXPECT_EQ(fcntl(answer.fd(), F_GET_SEALS), F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    EXPECT_EQ(pwrite(answer.fd(), "x", 1, 0), -1);
  }
}

TEST(SharedAnswer, AMovedAnswerKeepsItsFileAndTheOldOneLetsGoOfIt) {
  const std::string text = text_of(kLargeReplyBytes + 1);
  Answer first(text, true);
  const int fd = first.fd();
  Answer second(std::move(first));
  EXPECT_FALSE(first.shared());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(second.fd(), fd);
  EXPECT_EQ(second.text(), text);
}

}  // namespace
