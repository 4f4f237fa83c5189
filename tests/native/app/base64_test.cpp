#include "app/base64.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

using app::base64_decode;
using app::base64_encode;

namespace {

std::string refusal(const std::string& text) {
  try {
    base64_decode(text);
  } catch (const app::Base64Error& e) {
    return e.what();
  }
  return "<accepted>";
}

}  // namespace

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(plain), encoded) << plain;
    EXPECT_EQ(base64_decode(encoded), plain) << encoded;
  }
}

TEST(Base64, EveryByteValueAndLengthRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(base64_encode(all.substr(0, 3)), "AAEC");
  EXPECT_EQ(base64_encode("\xfb\xff\xbf"), "+/+/");
  std::mt19937 rng(7);
  for (std::size_t len = 0; len < 70; ++len) {
    std::string bytes;
    for (std::size_t i = 0; i < len; ++i) bytes += static_cast<char>(rng());
    const std::string text = base64_encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(base64_decode(text), bytes) << len;
  }
  EXPECT_EQ(base64_decode(base64_encode(all)), all);
}

TEST(Base64, RefusalTexts) {
  struct Case {
    std::string text;
    const char* cause;
  };
  const Case cases[] = {
      // A length one more than a multiple of four.
      {"A", "Encoded text cannot have a 6-bit remainder."},
      {"=", "Encoded text cannot have a 6-bit remainder."},
      {"Zm9vY", "Encoded text cannot have a 6-bit remainder."},
      {"Zm9v=", "Encoded text cannot have a 6-bit remainder."},
      {"Zm9v\n", "Invalid byte 10, offset 4."},
      {"Zm9v-", "Invalid byte 45, offset 4."},
      // The length rule is checked before any byte: the ":" at 4 is not reported here.
      {"data:image/png;b", "Invalid byte 58, offset 4."},
      {"data:imag", "Encoded text cannot have a 6-bit remainder."},
      // Bytes outside the alphabet, first one wins.
      {"Zm9vYmFy\n", "Invalid byte 10, offset 8."},
      {"Zm9vYmF\n", "Invalid byte 10, offset 7."},
      {"Zm 9", "Invalid byte 32, offset 2."},
      {"Zm-_", "Invalid byte 45, offset 2."},
      {"Zm_v", "Invalid byte 95, offset 2."},
      {"Zm9v\r\nYmFy", "Invalid byte 13, offset 4."},
      {std::string("Zm\0v", 4), "Invalid byte 0, offset 2."},
      {"Zm\xc3\xa9", "Invalid byte 195, offset 2."},
      {"Zm\x80v", "Invalid byte 128, offset 2."},
      // Misplaced "=": only the third or fourth place of the last group may hold it.
      {"==", "Invalid byte 61, offset 0."},
      {"A===", "Invalid byte 61, offset 1."},
      {"Zg==Zg==", "Invalid byte 61, offset 2."},
      {"Zg======", "Invalid byte 61, offset 2."},
      {"Zm9v=AAA", "Invalid byte 61, offset 4."},
      {"Zm9vY=", "Invalid byte 61, offset 5."},
      // A symbol after "=" is reported as the run's first "=".
      {"Zm=v", "Invalid byte 61, offset 2."},
      {"Zm9vZm=v", "Invalid byte 61, offset 6."},
      {"Zm=\n", "Invalid byte 10, offset 3."},
      // Padding missing or short.
      {"Zg", "Invalid padding"},
      {"Zg=", "Invalid padding"},
      {"Zm8", "Invalid padding"},
      {"Zm9vYg", "Invalid padding"},
      {"Zm9vYg=", "Invalid padding"},
      // Stray bits in the last symbol.
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"Zm9vYmF=", "Invalid last symbol 70, offset 6."},
      {"Zm9vZ/==", "Invalid last symbol 47, offset 5."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.cause) << c.text;
}

TEST(Base64, OrderOfChecks) {
  // An invalid byte is found before short padding, short padding before stray last bits.
  EXPECT_EQ(refusal("Zh\n"), "Invalid byte 10, offset 2.");
  EXPECT_EQ(refusal("Zh"), "Invalid padding");
  EXPECT_EQ(refusal("Zm9vZh="), "Invalid padding");
}

TEST(Base64, LargeBufferRoundTrips) {
  std::string bytes(5 * 1024 * 1024 + 1, '\0');
  std::mt19937 rng(42);
  for (auto& b : bytes) b = static_cast<char>(rng());
  const std::string text = base64_encode(bytes);
  EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
  EXPECT_EQ(base64_decode(text), bytes);
}
