#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace image {

// A failure of the image layer; what() is the text answered to the caller.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// 8-bit RGB, three bytes per pixel (red, green, blue), rows top to bottom, no padding.
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  std::size_t row_bytes() const { return std::size_t{width} * 3; }
};

// The bytes needed for width x height RGB pixels; throws ImageError when that overflows.
std::size_t rgb_size(std::uint32_t width, std::uint32_t height);

// An image of the given size from the first width x height x 3 bytes (bytes beyond are
// ignored). Throws ImageError when there are fewer.
RgbImage rgb_from_bytes(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> bytes);

// A copy of the w x h rectangle at (left, top); throws ImageError when it does not lie inside.
RgbImage copy_rect(const RgbImage& source, std::uint32_t left, std::uint32_t top, std::uint32_t w, std::uint32_t h);

struct Rect {
  std::uint32_t left, top, width, height;
  bool operator==(const Rect&) const = default;
};

// The centred square: side = the smaller dimension; an odd surplus leaves its extra column on
// the right (or row at the bottom).
Rect centre_square(std::uint32_t width, std::uint32_t height);

}  // namespace image
