#pragma once
#include <cstdint>

#include "image/rgb_image.hpp"

namespace camera::fake {

// The test picture of frame number n: a dark surround, the centred square with a red band at
// its left edge and a blue band at its right edge (so a crop can be checked), and a gradient
// that moves with n between them. A dark picture is the same at an eighth of its brightness,
// as a camera's first frames come before the exposure has settled.
image::RgbImage pattern(std::uint32_t width, std::uint32_t height, std::uint64_t n, bool dark = false);

// The marker bands' width for a square of that side.
std::uint32_t marker_width(std::uint32_t side);

}  // namespace camera::fake
