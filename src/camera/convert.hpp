#pragma once
#include <cstdint>
#include <stdexcept>

#include "camera/camera.hpp"
#include "image/rgb_image.hpp"

namespace camera {

// A frame the conversion refuses; what() is the cause.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Integer BT.601, limited range.
Rgb yuv_to_rgb(int y, int u, int v);

// The centred square of the frame as an 8-bit RGB picture, converting only the pixels it keeps:
// a preview frame then costs one square of RGB instead of a whole frame and a copy. An MJPEG
// frame is taken at the size written in it, so a frame that differs from the negotiated size is
// never garbled. Throws ConvertError with the cause when the frame does not hold a whole
// picture of its size, or is in a format this does not convert.
image::RgbImage to_rgb_square(const Frame& frame);

}  // namespace camera
