/*
 * Sizes, builds and crops tightly packed RGB images. Every size goes through rgb_size, so no byte
 * count can wrap.
 */
#include "image/rgb_image.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace image {

std::size_t rgb_size(std::uint32_t width, std::uint32_t height) {
  // 128-bit arithmetic holds even 4294967295 x 4294967295 x 3. For example, 4000x3000 gives
  // 36,000,000 bytes.
  const auto w = static_cast<unsigned __int128>(width), h = static_cast<unsigned __int128>(height);
  const unsigned __int128 n = w * h * 3;
  if (n > std::numeric_limits<std::size_t>::max() / 2) throw ImageError("image too large");
  return static_cast<std::size_t>(n);
}

RgbImage rgb_from_bytes(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> bytes) {
  const std::size_t need = rgb_size(width, height);
  if (bytes.size() < need) {
    throw ImageError("expected at least " + std::to_string(need) + " RGB bytes for " + std::to_string(width) + "x" +
                     std::to_string(height) + ", got " + std::to_string(bytes.size()));
  }
  // Bytes beyond the image are cut off, so pixels holds exactly width x height x 3.
  bytes.resize(need);
  return RgbImage{width, height, std::move(bytes)};
}

RgbImage copy_rect(const RgbImage& source, std::uint32_t left, std::uint32_t top, std::uint32_t w, std::uint32_t h) {
  // The sums are 64-bit. In 32 bits, left 4294967295 plus w 1 would wrap to 0 and pass the check.
  if (std::uint64_t{left} + w > source.width || std::uint64_t{top} + h > source.height) {
    throw ImageError("rectangle outside the image");
  }
  RgbImage out{w, h, std::vector<std::uint8_t>(rgb_size(w, h))};
  const std::size_t row = out.row_bytes();
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* from =
        source.pixels.data() + (std::size_t{top} + y) * source.row_bytes() + std::size_t{left} * 3;
    // A zero width gives row 0, and the copy is skipped.
    if (row) std::memcpy(out.pixels.data() + std::size_t{y} * row, from, row);
  }
  return out;
}

Rect centre_square(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t side = std::min(width, height);
  // For example, 640x480 gives side 480 at (80, 0). 5x2 gives side 2 at left 1, leaving one column
  // on the left and two on the right.
  return {(width - side) / 2, (height - side) / 2, side, side};
}

}  // namespace image
