/*
 * Checks the conversion of camera frames to RGB. yuv_to_rgb is held to a table of fixed results,
 * and to_rgb_square is checked in several ways: the YUYV and NV12 layouts are decoded pixel by
 * pixel, raw RGB and BGR are copied, and MJPEG is taken at the size in its own header. Malformed
 * frames must be refused with an exception that carries a message, with nothing written to stderr.
 * Its square result must also equal cropping the whole-frame conversion made by
 * camtest::whole_frame_rgb, so that converting only the kept square loses nothing.
 */
#include "camera/convert.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/jpeg.hpp"
#include "whole_frame.hpp"

namespace {

using camera::Frame;
using camera::PixelFormat;
using camera::Rgb;

TEST(YuvToRgb, FollowsTheIntegerFormula) {
  struct Case {
    int y, u, v;
    Rgb expected;
  };
  // With neutral chroma (U = V = 128), Y 235 must give white and Y 16 black. The extremes 0,0,0
  // and 255,255,255 check that the result is clamped into 0..255 and never wraps.
  const Case cases[] = {
      {235, 128, 128, {255, 255, 255}}, {16, 128, 128, {0, 0, 0}},
      {0, 0, 0, {0, 135, 0}},  // the shift rounds towards minus infinity before the clamp
      {81, 90, 240, {255, 0, 0}},       {41, 240, 110, {0, 0, 255}},
      {126, 128, 128, {128, 128, 128}}, {255, 255, 255, {255, 125, 255}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(camera::yuv_to_rgb(c.y, c.u, c.v), c.expected) << c.y << "," << c.u << "," << c.v;
}

// Square frames, whose centred square is the whole frame.
std::vector<std::uint8_t> rgb_of(const Frame& frame) { return camera::to_rgb_square(frame).pixels; }

TEST(ToRgbSquare, YuyvGivesTwoPixelsPerGroup) {
  // YUYV packs two pixels in four bytes, Y0 U Y1 V. The first group, 235 128 16 128, must give a
  // white pixel then a black one. The 2x2 frame is already square, so all four pixels come out, 12
  // bytes.
  const Frame frame{{235, 128, 16, 128, 81, 90, 41, 240}, PixelFormat::yuyv, 2, 2};
  // The second group shares U=90, V=240 between Y 81 and Y 41.
  const Rgb a = camera::yuv_to_rgb(81, 90, 240), b = camera::yuv_to_rgb(41, 90, 240);
  EXPECT_EQ(rgb_of(frame), (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, a.r, a.g, a.b, b.r, b.g, b.b}));
}

TEST(ToRgbSquare, Nv12TakesEachChromaPairForItsTwoByTwoBlock) {
  const std::uint32_t w = 4, h = 4;
  std::vector<std::uint8_t> bytes;
  // A 4x4 NV12 frame is a 16-byte luma plane followed by one interleaved U,V pair for each 2x2
  // block, 4 pairs or 8 bytes.
  bytes.reserve(16 + 8);
  // A luma ramp of 30, 42, ..., 210 gives every pixel its own Y, so a pixel that takes its
  // neighbour's luma shows up.
  for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<std::uint8_t>(30 + i * 12));
  // Four blocks: top left, top right, bottom left, bottom right, each U then V.
  const std::uint8_t uv[2][4] = {{90, 240, 240, 110}, {60, 60, 200, 200}};
  for (const auto& row : uv) bytes.insert(bytes.end(), row, row + 4);
  const auto out = rgb_of({bytes, PixelFormat::nv12, w, h});
  ASSERT_EQ(out.size(), 48u);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      // The chroma pair comes from block row y/2 and pair 2*(x/2). For example, x=3, y=1 reads
      // uv[0][2] and uv[0][3], 240 and 110, which is the top right block.
      const std::uint8_t u = uv[y / 2][2 * (x / 2)], v = uv[y / 2][2 * (x / 2) + 1];
      const Rgb want = camera::yuv_to_rgb(bytes[y * w + x], u, v);
      const std::size_t at = (y * w + x) * 3;
      EXPECT_EQ((Rgb{out[at], out[at + 1], out[at + 2]}), want) << x << "," << y;
    }
  }
}

// A 2x2 RGB or BGR frame needs 3 bytes per pixel, 12 in all.
TEST(ToRgbSquare, RawRgbAsItIsAndBgrReversed) {
  const std::vector<std::uint8_t> rgb{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<std::uint8_t> bgr{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  std::vector<std::uint8_t> longer = rgb;
  longer.push_back(99);  // bytes beyond the picture are left out
  EXPECT_EQ(rgb_of({longer, PixelFormat::rgb, 2, 2}), rgb);
  EXPECT_EQ(rgb_of({bgr, PixelFormat::bgr, 2, 2}), rgb);
  // Eleven bytes is one short of 2x2x3, so the conversion must throw rather than read past the
  // data.
  bgr.pop_back();
  EXPECT_THROW(rgb_of({bgr, PixelFormat::bgr, 2, 2}), camera::ConvertError);
}

// The JPEG says 32x16, so its centred square is 16x16, whatever width and height the frame claims.
TEST(ToRgbSquare, MjpegIsTakenAtTheSizeWrittenInIt) {
  image::RgbImage picture{32, 16, std::vector<std::uint8_t>(std::size_t{32} * 16 * 3, 200)};
  const std::string jpeg = image::encode_jpeg(picture, 90);
  // Negotiated 640 x 480, but the frame is 32 x 16: converting it at 640 x 480 would garble it.
  const auto out = camera::to_rgb_square({{jpeg.begin(), jpeg.end()}, PixelFormat::mjpeg, 640, 480});
  EXPECT_EQ(out.width, 16u);
  EXPECT_EQ(out.height, 16u);
}

TEST(ToRgbSquare, RefusesWhatCannotBeConverted) {
  image::RgbImage picture{16, 16, std::vector<std::uint8_t>(std::size_t{16} * 16 * 3, 90)};
  const std::string jpeg = image::encode_jpeg(picture, 90);
  struct Case {
    const char* what;
    Frame frame;
  };
  // The NV12 cases show that 4x4 needs exactly 16 + 8 = 24 bytes and that both 23 and 25 are
  // refused, unlike RGB, which allows trailing bytes. The last case pairs the largest 32-bit width
  // and height with no bytes at all.
  const Case cases[] = {
      {"YUYV not in groups of four", {{16, 128, 16, 128, 16, 128}, PixelFormat::yuyv, 3, 1}},
      {"YUYV short of the size", {{16, 128, 16, 128}, PixelFormat::yuyv, 4, 1}},
      {"NV12 odd width", {std::vector<std::uint8_t>(9), PixelFormat::nv12, 3, 2}},
      {"NV12 odd height", {std::vector<std::uint8_t>(9), PixelFormat::nv12, 2, 3}},
      {"NV12 one byte over", {std::vector<std::uint8_t>(25), PixelFormat::nv12, 4, 4}},
      {"NV12 one byte short", {std::vector<std::uint8_t>(23), PixelFormat::nv12, 4, 4}},
      {"RGB short", {std::vector<std::uint8_t>(11), PixelFormat::rgb, 2, 2}},
      {"MJPEG of no JPEG", {{1, 2, 3, 4}, PixelFormat::mjpeg, 2, 2}},
      {"MJPEG cut short",
       {{jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)}, PixelFormat::mjpeg, 16, 16}},
      {"grey", {std::vector<std::uint8_t>(4), PixelFormat::grey, 2, 2}},
      {"a huge size", {{}, PixelFormat::rgb, 4294967295u, 4294967295u}},
  };
  // Stderr is captured so that a failed conversion reports only through its exception and prints
  // nothing.
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    try {
      camera::to_rgb_square(c.frame);
      ADD_FAILURE() << c.what << " converted";
    } catch (const std::exception& e) {
      // Any std::exception passes, as long as its message is not empty.
      EXPECT_STRNE(e.what(), "") << c.what;
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The preview converts only the square it keeps: it must equal the frame converted whole,
// pixel after pixel in its own layout, then cropped.
TEST(ToRgbSquare, EqualsTheCentredSquareOfTheWholeConversion) {
  struct Case {
    PixelFormat pixel;
    std::uint32_t w, h;
    std::size_t bytes;
  };
  // Byte counts check the edge cases. YUYV 9x4 is 36 pixels in 72 bytes, so its groups cross row
  // ends. YUYV 6x5 needs 60 bytes and gets 68. RGB 5x7 needs 105 and gets 110. BGR 7x4 needs 84
  // and gets 86. NV12 8x4 is exact at 32 + 16.
  const Case cases[] = {
      {PixelFormat::yuyv, 10, 4, 80}, {PixelFormat::yuyv, 9, 4, 72},  // groups run across rows
      {PixelFormat::yuyv, 4, 9, 72},  {PixelFormat::yuyv, 6, 5, 68},  // bytes beyond the picture
      {PixelFormat::nv12, 8, 4, 48},  {PixelFormat::nv12, 4, 6, 36}, {PixelFormat::rgb, 7, 5, 105},
      {PixelFormat::rgb, 5, 7, 110},  {PixelFormat::bgr, 7, 4, 86},  {PixelFormat::bgr, 1, 1, 3},
  };
  // A fixed seed with a linear congruential step, keeping the top byte of each state, fills the
  // frames with the same bytes on every run.
  std::uint32_t x = 12345;
  for (const auto& c : cases) {
    Frame frame{std::vector<std::uint8_t>(c.bytes), c.pixel, c.w, c.h};
    for (auto& b : frame.bytes) b = static_cast<std::uint8_t>((x = x * 1664525 + 1013904223) >> 24);
    const auto whole = camtest::whole_frame_rgb(frame);
    // centre_square gives the left, top and side of the largest centred square, which copy_rect
    // then cuts out of the whole conversion.
    const auto sq = image::centre_square(c.w, c.h);
    const auto expected = image::copy_rect(whole, sq.left, sq.top, sq.width, sq.height);
    const auto got = camera::to_rgb_square(frame);
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.pixels, expected.pixels) << camera::pixel_format_name(c.pixel) << " " << c.w << "x" << c.h;
  }
}

}  // namespace
