/*
 * Converts one camera frame of a supported pixel format into a whole RGB image for the tests.
 * whole_frame_rgb picks the path by format: JPEG is decoded, YUYV and NV12 go through yuv_to_rgb
 * pixel by pixel, BGR has its bytes swapped, and RGB is taken as it is. Each raw path ends in
 * finish, which refuses a buffer holding too few bytes for the frame's width and height. Errors on
 * every path come out as ConvertError.
 */
#include "whole_frame.hpp"

#include <string>
#include <utility>
#include <vector>

#include "camera/convert.hpp"
#include "image/jpeg.hpp"

namespace camtest {

using camera::ConvertError;
using camera::Frame;
using camera::PixelFormat;

namespace {

void put(std::uint8_t* out, camera::Rgb c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
}

image::RgbImage finish(const Frame& frame, std::vector<std::uint8_t> rgb) {
  // Only a short buffer is refused here; a longer one goes on to rgb_from_bytes.
  if (rgb.size() < image::rgb_size(frame.width, frame.height)) {
    throw ConvertError("frame holds " + std::to_string(rgb.size()) + " RGB bytes, too few for its size");
  }
  return image::rgb_from_bytes(frame.width, frame.height, std::move(rgb));
}

image::RgbImage from_yuyv(const Frame& frame) {
  const auto& in = frame.bytes;
  if (in.size() % 4 != 0) throw ConvertError("YUYV frame is not a whole number of 4-byte groups");
  // Each 4-byte group Y0 U Y1 V gives two pixels that share U and V, so 6 RGB bytes per group; 8
  // input bytes make 12.
  std::vector<std::uint8_t> rgb(in.size() / 4 * 6);
  std::uint8_t* out = rgb.data();
  for (std::size_t i = 0; i < in.size(); i += 4, out += 6) {
    const int u = in[i + 1], v = in[i + 3];
    put(out, camera::yuv_to_rgb(in[i], u, v));
    put(out + 3, camera::yuv_to_rgb(in[i + 2], u, v));
  }
  return finish(frame, std::move(rgb));
}

image::RgbImage from_nv12(const Frame& frame) {
  const std::uint32_t w = frame.width, h = frame.height;
  if (w % 2 != 0 || h % 2 != 0) throw ConvertError("NV12 frame size is odd");
  const std::size_t luma = std::size_t{w} * h;
  // A w×h NV12 frame holds w*h luma bytes followed by an interleaved UV plane half that size: 4×2
  // needs 8 + 4 = 12 bytes.
  if (frame.bytes.size() != luma * 3 / 2) throw ConvertError("NV12 frame is not the size of its picture");
  std::vector<std::uint8_t> rgb(image::rgb_size(w, h));
  const std::uint8_t* y_plane = frame.bytes.data();
  const std::uint8_t* uv_plane = y_plane + luma;
  std::uint8_t* out = rgb.data();
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = y_plane + std::size_t{y} * w;
    // Each UV row serves two picture rows.
    const std::uint8_t* uv = uv_plane + std::size_t{y / 2} * w;
    for (std::uint32_t x = 0; x < w; ++x, out += 3) {
      // Each U,V pair serves two columns: x = 5 reads the pair at offset 4.
      const std::size_t c = 2 * std::size_t{x / 2};
      put(out, camera::yuv_to_rgb(row[x], uv[c], uv[c + 1]));
    }
  }
  return finish(frame, std::move(rgb));
}

// The incomplete tail of a frame becomes zeros, which leaves it too few bytes.
image::RgbImage from_bgr(const Frame& frame) {
  std::vector<std::uint8_t> rgb(frame.bytes.size(), 0);
  // Only whole 3-byte pixels are swapped.
  const std::size_t whole = frame.bytes.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3) {
    rgb[i] = frame.bytes[i + 2];
    rgb[i + 1] = frame.bytes[i + 1];
    rgb[i + 2] = frame.bytes[i];
  }
  return finish(frame, std::move(rgb));
}

}  // namespace

image::RgbImage whole_frame_rgb(const Frame& frame) {
  switch (frame.pixel) {
    case PixelFormat::mjpeg: try { return image::decode_jpeg(frame.bytes);
      } catch (const image::ImageError& e) {
        // Decoder errors are rethrown as ConvertError with the same text.
        throw ConvertError(e.what());
      }
    case PixelFormat::yuyv: return from_yuyv(frame);
    case PixelFormat::nv12: return from_nv12(frame);
    // finish takes its vector by value, so the frame's bytes are copied.
    case PixelFormat::rgb: return finish(frame, frame.bytes);
    case PixelFormat::bgr: return from_bgr(frame);
    default: break;
  }
  // Any format without a case above reaches this throw, which names the format.
  throw ConvertError(std::string("unsupported pixel format ") + camera::pixel_format_name(frame.pixel));
}

}  // namespace camtest
