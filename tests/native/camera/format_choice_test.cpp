/*
 * Checks choose_format, which returns the index of the best offered format. Offers rank by rate
 * first, then width, then height, and a full tie goes to the later offer. Grey and unknown pixel
 * formats are never chosen, a request can narrow the pixel formats allowed, and no eligible offer
 * gives nullopt.
 */
#include "camera/format_choice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using camera::Format;
using camera::PixelFormat;
using P = PixelFormat;

// The rate is num/den frames a second, and den defaults to 1, so f(P::yuyv, 640, 480, 30) offers
// 30/1.
Format f(P pixel, std::uint32_t w, std::uint32_t h, std::uint32_t num, std::uint32_t den = 1) {
  return {pixel, w, h, {num, den}};
}

TEST(FormatChoice, TakesTopConvertibleRateThenWidthThenHeightThenTheLaterOne) {
  struct Case {
    const char* what;
    std::vector<Format> offers;
    std::optional<std::size_t> expected;
  };
  // Rates compare as exact fractions: 30000/1001 is about 29.97 and loses to 30, while 60/2 ties
  // with 30 and the later offer wins. A 0/0 rate counts as 0, so 320x240 at 1 beats 640x480.
  const Case cases[] = {
      {"rate before size", {f(P::yuyv, 1920, 1080, 5), f(P::mjpeg, 1280, 720, 30)}, 1},
      {"width before height", {f(P::mjpeg, 1280, 720, 30), f(P::mjpeg, 1024, 768, 30)}, 0},
      {"height when widths tie", {f(P::yuyv, 640, 360, 30), f(P::yuyv, 640, 480, 30), f(P::yuyv, 640, 400, 30)}, 1},
      {"a full tie goes to the later offer", {f(P::mjpeg, 640, 480, 30), f(P::yuyv, 640, 480, 30)}, 1},
      {"30000/1001 is below 30", {f(P::mjpeg, 1920, 1080, 30000, 1001), f(P::yuyv, 640, 480, 30)}, 1},
      {"60/2 equals 30", {f(P::yuyv, 640, 480, 30), f(P::nv12, 640, 480, 60, 2)}, 1},
      {"grey top rate is passed over", {f(P::grey, 640, 480, 60), f(P::yuyv, 640, 480, 30)}, 1},
      {"so is another compression", {f(P::other, 3840, 2160, 60), f(P::rgb, 320, 240, 15), f(P::bgr, 320, 240, 15)}, 2},
      {"an unknown rate counts as 0", {f(P::yuyv, 640, 480, 0, 0), f(P::yuyv, 320, 240, 1)}, 1},
      {"only grey", {f(P::grey, 640, 480, 30)}, std::nullopt},
      {"nothing offered", {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(camera::choose_format(c.offers), c.expected) << c.what;
}

// With only YUYV allowed, offers 1 and 2 tie at 15, and 640 is wider than 320. The default request
// lets MJPEG at 30 win.
TEST(FormatChoice, AsksOnlyAmongTheRequestedPixelFormats) {
  const std::vector<Format> offers = {f(P::mjpeg, 1280, 720, 30), f(P::yuyv, 640, 480, 15), f(P::yuyv, 320, 240, 15)};
  EXPECT_EQ(camera::choose_format(offers, {{P::yuyv}}), 1u);
  EXPECT_EQ(camera::choose_format(offers, {{P::nv12}}), std::nullopt);
  EXPECT_EQ(camera::choose_format(offers), 0u);
}

}  // namespace
