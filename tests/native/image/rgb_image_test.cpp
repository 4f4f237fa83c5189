/*
 * Checks the helpers of the RGB picture layer. centre_square finds the largest centred square of a
 * width x height frame, copy_rect cuts a rectangle out of packed RGB rows, and rgb_from_bytes and
 * rgb_size demand width x height x 3 bytes. Bad bounds or overflowing sizes throw
 * image::ImageError.
 */
#include "image/rgb_image.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using image::Rect;

TEST(CentreSquare, CutsTheMiddleAndLeavesAnOddSurplusRightOrBelow) {
  struct Case {
    std::uint32_t w, h;
    Rect expected;
  };
  // Rect reads as x, y, width, height; the left or top margin is (long side - short side) / 2
  // rounded down, so 640 x 481 gives 159 / 2 = 79, and 4294967295 x 1 gives 2147483647.
  const Case cases[] = {
      {1280, 720, {280, 0, 720, 720}},  // columns 280..999
      {640, 481, {79, 0, 481, 481}},    // 159 spare columns: 79 left, 80 right
      {481, 640, {0, 79, 481, 481}},
      {640, 480, {80, 0, 480, 480}},
      {7, 7, {0, 0, 7, 7}},
      {1, 2, {0, 0, 1, 1}},
      {0, 0, {0, 0, 0, 0}},
      {4294967295u, 1, {2147483647u, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(image::centre_square(c.w, c.h), c.expected) << c.w << "x" << c.h;
  }
}

TEST(CopyRect, CopiesExactlyTheRectangleRowByRow) {
  // 5 x 3, every byte its own offset.
  std::vector<std::uint8_t> bytes(std::size_t{5} * 3 * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  const auto picture = image::rgb_from_bytes(5, 3, bytes);
  // Arguments are x = 1, y = 0, width 3, height 3; row r starts at byte (r * 5 + 1) * 3, so rows
  // begin at 3, 18 and 33.
  const auto sq = image::copy_rect(picture, 1, 0, 3, 3);
  ASSERT_EQ(sq.width, 3u);
  ASSERT_EQ(sq.height, 3u);
  const std::vector<std::uint8_t> expected = {3,  4,  5,  6,  7,  8,  9,  10, 11,  // row 0, columns 1..3
                                              18, 19, 20, 21, 22, 23, 24, 25, 26,  // row 1
                                              33, 34, 35, 36, 37, 38, 39, 40, 41};
  EXPECT_EQ(sq.pixels, expected);
  // Columns 3..5 run past the width of 5, and in the next call rows 1..3 run past the height of 3.
  EXPECT_THROW(image::copy_rect(picture, 3, 0, 3, 3), image::ImageError);
  EXPECT_THROW(image::copy_rect(picture, 0, 1, 1, 3), image::ImageError);
  // An empty rectangle at the far corner is accepted and yields no bytes.
  EXPECT_EQ(image::copy_rect(picture, 5, 3, 0, 0).pixels.size(), 0u);
}

TEST(RgbFromBytes, NeedsWidthTimesHeightTimesThreeAndIgnoresTheRest) {
  // 2 x 2 needs 12 bytes: 11 is refused and 15 keeps only the first 12.
  EXPECT_THROW(image::rgb_from_bytes(2, 2, std::vector<std::uint8_t>(11)), image::ImageError);
  EXPECT_EQ(image::rgb_from_bytes(2, 2, std::vector<std::uint8_t>(15)).pixels.size(), 12u);
  // 4294967295 squared times 3 exceeds even a 64-bit size, so rgb_size throws rather than
  // wrapping.
  EXPECT_THROW(image::rgb_size(4294967295u, 4294967295u), image::ImageError);
}

}  // namespace
