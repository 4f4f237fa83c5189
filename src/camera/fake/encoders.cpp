/*
 * Turns an RGB picture into the raw bytes of each pixel format the fake camera offers, so scripted
 * frames pass through the same conversions as real ones. encode_frame picks the encoder by format.
 * The YUV encoders share fixed-point luma and chroma helpers, and MJPEG goes through the JPEG
 * library at quality 90. A format with no encoder yields no bytes.
 */
#include "camera/fake/encoders.hpp"

#include <string>

#include "image/jpeg.hpp"

namespace camera::fake {
namespace {

// RGB to limited-range BT.601, the inverse of the conversion the frames go through.
std::uint8_t luma(int r, int g, int b) {
  // The coefficients are scaled by 256, and +128 rounds. For example, white gives (220*255+128)>>8
  // = 219, and adding 16 gives 235.
  return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}
std::uint8_t chroma_u(int r, int g, int b) {
  // The coefficients sum to zero, so any grey gives 128.
  return static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
}
std::uint8_t chroma_v(int r, int g, int b) {
  return static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

std::size_t pixel_count(const image::RgbImage& picture) { return std::size_t{picture.width} * picture.height; }

std::vector<std::uint8_t> mjpeg(const image::RgbImage& picture) {
  const std::string jpeg = image::encode_jpeg(picture, 90);
  return {jpeg.begin(), jpeg.end()};
}

std::vector<std::uint8_t> bgr(const image::RgbImage& picture) {
  const auto& px = picture.pixels;
  std::vector<std::uint8_t> out(px.size());
  // Swaps bytes 0 and 2 of each 3-byte pixel.
  for (std::size_t i = 0; i < px.size(); i += 3) out[i] = px[i + 2], out[i + 1] = px[i + 1], out[i + 2] = px[i];
  return out;
}

// Each pair of pixels shares the chroma of their mean colour.
std::vector<std::uint8_t> yuyv(const image::RgbImage& picture) {
  const auto& px = picture.pixels;
  const std::size_t count = pixel_count(picture);
  // The picture is packed as count/2 groups of four bytes, two pixels each. For example, 640x480
  // gives 614400 bytes.
  std::vector<std::uint8_t> out(count / 2 * 4);
  for (std::size_t i = 0, o = 0; i + 1 < count; i += 2, o += 4) {
    const std::uint8_t* a = &px[i * 3];
    const std::uint8_t* b = &px[i * 3 + 3];
    const int r = (a[0] + b[0]) / 2, g = (a[1] + b[1]) / 2, bl = (a[2] + b[2]) / 2;
    out[o] = luma(a[0], a[1], a[2]);
    out[o + 1] = chroma_u(r, g, bl);
    out[o + 2] = luma(b[0], b[1], b[2]);
    out[o + 3] = chroma_v(r, g, bl);
  }
  return out;
}

// The luma plane, then one chroma pair per 2 x 2 block, taken from its top left pixel.
std::vector<std::uint8_t> nv12(const image::RgbImage& picture) {
  const auto& px = picture.pixels;
  const std::size_t count = pixel_count(picture);
  const std::uint32_t w = picture.width, h = picture.height;
  // The luma plane is count bytes, followed by half as many UV bytes. For example, 4x2 gives 8 + 4
  // bytes.
  std::vector<std::uint8_t> out(count + count / 2);
  for (std::size_t i = 0; i < count; ++i) out[i] = luma(px[i * 3], px[i * 3 + 1], px[i * 3 + 2]);
  for (std::uint32_t y = 0; y + 1 < h; y += 2) {
    for (std::uint32_t x = 0; x + 1 < w; x += 2) {
      const std::uint8_t* q = &px[(std::size_t{y} * w + x) * 3];
      const int r = q[0], g = q[1], b = q[2];
      // The pair for the block at (x,y) goes to UV row y/2, byte x, which is where the converter
      // reads it. For example, x=4 and y=2 writes bytes count+w+4 and count+w+5.
      std::uint8_t* uv = &out[count + std::size_t{y / 2} * w + x];
      uv[0] = chroma_u(r, g, b);
      uv[1] = chroma_v(r, g, b);
    }
  }
  return out;
}

std::vector<std::uint8_t> grey(const image::RgbImage& picture) {
  const auto& px = picture.pixels;
  const std::size_t count = pixel_count(picture);
  std::vector<std::uint8_t> out(count);
  // Grey frames are the luma plane alone, one byte per pixel.
  for (std::size_t i = 0; i < count; ++i) out[i] = luma(px[i * 3], px[i * 3 + 1], px[i * 3 + 2]);
  return out;
}

}  // namespace

std::vector<std::uint8_t> encode_frame(const image::RgbImage& picture, PixelFormat pixel) {
  switch (pixel) {
    case PixelFormat::mjpeg: return mjpeg(picture);
    case PixelFormat::rgb: return picture.pixels;
    case PixelFormat::bgr: return bgr(picture);
    case PixelFormat::yuyv: return yuyv(picture);
    case PixelFormat::nv12: return nv12(picture);
    case PixelFormat::grey: return grey(picture);
    case PixelFormat::other: break;
  }
  // PixelFormat::other and any out-of-range value give an empty frame.
  return {};
}

}  // namespace camera::fake
