/*
 * Round-trips a solid-colour picture through image::encode_jpeg and image::decode_jpeg, then
 * checks that bad input or sizes throw image::ImageError with some text. solid builds the picture
 * and bytes_of turns the encoded string into the byte vector decode_jpeg takes. Stderr is captured
 * so any message libjpeg prints, even for a tolerated warning, fails the test.
 */
#include "image/jpeg.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

image::RgbImage solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  image::RgbImage p{w, h, std::vector<std::uint8_t>(image::rgb_size(w, h))};
  for (std::size_t i = 0; i < p.pixels.size(); i += 3) p.pixels[i] = r, p.pixels[i + 1] = g, p.pixels[i + 2] = b;
  return p;
}

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Jpeg, EncodesAndDecodesAPictureAtItsOwnSize) {
  const std::string jpeg = image::encode_jpeg(solid(48, 32, 200, 40, 90), 75);
  ASSERT_GE(jpeg.size(), 4u);
  // FF D8 is the JPEG start-of-image marker, so the output begins like a JPEG stream.
  EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
  const auto back = image::decode_jpeg(bytes_of(jpeg));
  EXPECT_EQ(back.width, 48u);
  EXPECT_EQ(back.height, 32u);
  ASSERT_EQ(back.pixels.size(), 48u * 32u * 3u);
  // JPEG is lossy, so the first pixel only has to come within 4 of each colour channel.
  EXPECT_NEAR(back.pixels[0], 200, 4);
  EXPECT_NEAR(back.pixels[1], 40, 4);
  EXPECT_NEAR(back.pixels[2], 90, 4);
}

// Every refusal is an error text; the process lives and libjpeg writes nothing to stderr.
TEST(Jpeg, RefusesBadInputWithATextAndAQuietStderr) {
  const std::string good = image::encode_jpeg(solid(64, 64, 10, 200, 10), 90);
  std::string wide_header = good;  // the frame header's size patched to 60000 x 60000
  const auto sof = wide_header.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // In the SOF0 segment the marker is followed by a two-byte length and one precision byte, so
  // bytes 5-6 hold the height and 7-8 the width, each big-endian.
  wide_header[sof + 5] = static_cast<char>(0xEA), wide_header[sof + 6] = 0x60;
  wide_header[sof + 7] = static_cast<char>(0xEA), wide_header[sof + 8] = 0x60;

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"not a JPEG", bytes_of("hello, camera")},
      {"cut in half", bytes_of(good.substr(0, good.size() / 2))},
      {"only the start marker", {0xFF, 0xD8}},
      {"a header far too large", bytes_of(wide_header)},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    try {
      // The limit passed here is 4096 x 4096, far below the patched 60000 x 60000 header, so that
      // case has to throw rather than decode.
      image::decode_jpeg(c.bytes, 4096ULL * 4096ULL);
      ADD_FAILURE() << c.what << " decoded";
    } catch (const image::ImageError& e) {
      EXPECT_STRNE(e.what(), "") << c.what;
    }
  }
  EXPECT_THROW(image::encode_jpeg(solid(0, 0, 0, 0, 0), 75), image::ImageError);
  try {
    image::encode_jpeg(solid(70000, 1, 0, 0, 0), 75);  // over libjpeg's largest side
    ADD_FAILURE() << "encoded a 70000 px row";
  } catch (const image::ImageError& e) {
    EXPECT_NE(std::string(e.what()).find("65500"), std::string::npos) << e.what();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Jpeg, KeepsHarmlessWarningsQuietAndDecodes) {
  // Stray bytes before a marker are a warning only: the picture is whole.
  std::string jpeg = image::encode_jpeg(solid(16, 16, 0, 0, 255), 90);
  const auto eoi = jpeg.rfind("\xFF\xD9");
  ASSERT_NE(eoi, std::string::npos);
  // rfind finds the final FF D9 end-of-image marker, so the three bytes land after the picture
  // data and leave it intact.
  jpeg.insert(eoi, "\x01\x02\x03");
  testing::internal::CaptureStderr();
  const auto picture = image::decode_jpeg(bytes_of(jpeg));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(picture.width, 16u);
}

}  // namespace
