/*
 * Paints the test picture pixel by pixel into a width × height × 3 RGB buffer. A dark surround
 * frames the centred square, whose edge bands are fixed and whose interior ramp depends on n, and
 * darkness divides every channel by 8.
 */
#include "camera/fake/pattern.hpp"

#include <algorithm>
#include <vector>

namespace camera::fake {

// A side of 640 gives bands of 40; any side under 32 gives the minimum of 2.
std::uint32_t marker_width(std::uint32_t side) { return std::max<std::uint32_t>(2, side / 16); }

image::RgbImage pattern(std::uint32_t width, std::uint32_t height, std::uint64_t n, bool dark) {
  image::RgbImage out{width, height, std::vector<std::uint8_t>(image::rgb_size(width, height))};
  const image::Rect sq = image::centre_square(width, height);
  const std::uint32_t band = marker_width(sq.width);
  std::uint8_t* p = out.pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    const bool row_in = y >= sq.top && y < sq.top + sq.height;
    for (std::uint32_t x = 0; x < width; ++x, p += 3) {
      const bool col_in = x >= sq.left && x < sq.left + sq.width;
      std::uint8_t r = 24, g = 24, b = 24;
      if (row_in && col_in) {
        const std::uint32_t cx = x - sq.left;
        if (cx < band) {
          r = 255, g = 0, b = 0;
        } else if (cx >= sq.width - band) {
          r = 0, g = 0, b = 255;
        } else {
          // A diagonal ramp that slides a quarter of the square each frame.
          const std::uint64_t phase = (std::uint64_t{cx} + (y - sq.top) + n * sq.width / 4) % (sq.width ? sq.width : 1);
          r = static_cast<std::uint8_t>(phase * 255 / (sq.width ? sq.width : 1));
          g = 160;
          b = static_cast<std::uint8_t>(255 - r);
        }
      }
      // Integer division: 255 becomes 31 and the surround's 24 becomes 3.
      if (dark) {
        r = static_cast<std::uint8_t>(r / 8);
        g = static_cast<std::uint8_t>(g / 8);
        b = static_cast<std::uint8_t>(b / 8);
      }
      p[0] = r, p[1] = g, p[2] = b;
    }
  }
  return out;
}

}  // namespace camera::fake
