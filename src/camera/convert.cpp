/*
 * Turns camera frames into the centred square as RGB. For raw formats, the byte count is checked
 * first, and then square_of calls a per-format pixel function only for the pixels inside the
 * square. MJPEG is decoded whole by the JPEG library, and the square is copied out of the decoded
 * picture. Every refusal becomes a ConvertError that names the byte count or size at fault.
 */
#include "camera/convert.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "image/jpeg.hpp"

namespace camera {
namespace {

std::uint8_t clamp8(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

std::string size_text(std::uint32_t w, std::uint32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// need is image::rgb_size of the frame's size. Extra bytes are accepted, and only a shortfall
// throws.
void need_rgb_bytes(const Frame& frame, std::size_t have) {
  const std::size_t need = image::rgb_size(frame.width, frame.height);
  if (have < need) {
    throw ConvertError("frame holds " + std::to_string(have) + " RGB bytes, a " + size_text(frame.width, frame.height) +
                       " picture needs " + std::to_string(need));
  }
}

void put(std::uint8_t* out, Rgb c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
}

// The square out of frame bytes laid out pixel after pixel; pixel(p, out) writes pixel p.
template <class Pixel>
image::RgbImage square_of(const Frame& frame, Pixel pixel) {
  const image::Rect sq = image::centre_square(frame.width, frame.height);
  image::RgbImage out{sq.width, sq.height, std::vector<std::uint8_t>(image::rgb_size(sq.width, sq.height))};
  std::uint8_t* at = out.pixels.data();
  for (std::uint32_t y = 0; y < sq.height; ++y) {
    // p counts pixels across the whole packed frame. For example, with top 0 and left 80 in a
    // 640-wide frame, row y starts at pixel y*640+80.
    const std::size_t row = (std::size_t{sq.top} + y) * frame.width + sq.left;
    for (std::uint32_t x = 0; x < sq.width; ++x, at += 3) pixel(row + x, at);
  }
  return out;
}

}  // namespace

Rgb yuv_to_rgb(int y, int u, int v) {
  // The coefficients are scaled by 256, and +128 rounds before the shift. For example, y=235 with
  // u=v=128 gives (298*219+128)>>8 = 255 in every channel, and y=16 gives 0.
  const int c = y - 16, d = u - 128, e = v - 128;
  return {clamp8((298 * c + 409 * e + 128) >> 8), clamp8((298 * c - 100 * d - 208 * e + 128) >> 8),
          clamp8((298 * c + 516 * d + 128) >> 8)};
}

image::RgbImage to_rgb_square(const Frame& frame) {
  const auto& in = frame.bytes;
  switch (frame.pixel) {
    case PixelFormat::yuyv: {
      if (in.size() % 4 != 0) {
        throw ConvertError("YUYV frame of " + std::to_string(in.size()) +
                           " bytes is not a whole number of 4-byte groups");
      }
      // Each 4-byte group holds two pixels, which is six RGB bytes. For example, 614400 YUYV bytes
      // stand for 921600 RGB bytes, which a 640x480 picture needs.
      need_rgb_bytes(frame, in.size() / 4 * 6);
      // Pixel p is the first or second of group p / 2.
      return square_of(frame, [&in](std::size_t p, std::uint8_t* out) {
        const std::uint8_t* g = in.data() + p / 2 * 4;
        // A group is laid out Y0 U Y1 V. Byte 0 or 2 is the pixel's own luma, and bytes 1 and 3
        // are the chroma shared by both pixels.
        put(out, yuv_to_rgb(g[(p % 2) * 2], g[1], g[3]));
      });
    }
    case PixelFormat::nv12: {
      const std::uint32_t w = frame.width, h = frame.height;
      // Chroma covers 2x2 blocks, so an odd width or height would leave a partial block.
      if (w % 2 != 0 || h % 2 != 0) throw ConvertError("NV12 frame size " + size_text(w, h) + " is odd");
      const std::size_t luma = std::size_t{w} * h;
      // The size must match exactly: a luma plane of w*h bytes, then interleaved UV of half that.
      // For example, 640x480 needs 460800 bytes.
      if (in.size() != luma * 3 / 2) {
        throw ConvertError("NV12 frame of " + std::to_string(in.size()) + " bytes, expected " +
                           std::to_string(luma * 3 / 2) + " for " + size_text(w, h));
      }
      return square_of(frame, [&in, w, luma](std::size_t p, std::uint8_t* out) {
        const std::size_t x = p % w, y = p / w;
        // The UV plane has h/2 rows of w bytes, with one U,V pair per 2x2 block. For example,
        // pixel (5,3) reads the pair at row 1, byte 4.
        const std::uint8_t* uv = in.data() + luma + (y / 2) * w + 2 * (x / 2);
        put(out, yuv_to_rgb(in[p], uv[0], uv[1]));
      });
    }
    case PixelFormat::rgb:
      need_rgb_bytes(frame, in.size());
      // Bytes are already in R, G, B order, so each pixel is a straight 3-byte copy.
      return square_of(frame, [&in](std::size_t p, std::uint8_t* out) { std::memcpy(out, in.data() + p * 3, 3); });
    case PixelFormat::bgr:
      // Every pixel kept lies in a whole group once the frame holds a whole picture.
      need_rgb_bytes(frame, in.size());
      return square_of(frame, [&in](std::size_t p, std::uint8_t* out) {
        const std::uint8_t* q = in.data() + p * 3;
        // Reverses the byte order of each pixel from B, G, R to R, G, B.
        out[0] = q[2], out[1] = q[1], out[2] = q[0];
      });
    case PixelFormat::mjpeg: {
      image::RgbImage picture;
      try {
        picture = image::decode_jpeg(in);
      } catch (const image::ImageError& e) {
        // The decoder's message is kept as the cause.
        throw ConvertError(e.what());
      }
      // The square is cut from the decoded picture's own size, not frame.width and frame.height.
      const image::Rect sq = image::centre_square(picture.width, picture.height);
      return image::copy_rect(picture, sq.left, sq.top, sq.width, sq.height);
    }
    // GRAY and other formats reach the refusal below.
    default: break;
  }
  throw ConvertError(std::string("unsupported pixel format ") + pixel_format_name(frame.pixel));
}

}  // namespace camera
