#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "image/rgb_image.hpp"

namespace image {

// JPEG through libjpeg-turbo, in memory. A libjpeg failure never ends the process and writes
// nothing to stderr: it becomes an ImageError carrying the library's message.

// Baseline JPEG of the picture at the given quality (1..100). Refuses an empty picture.
std::string encode_jpeg(const RgbImage& picture, int quality);

// Decodes one JPEG image to RGB at the size written in it. Refuses bytes that hold no JPEG, a
// picture that cannot be decoded to RGB, data that ends early or is corrupt (a damaged frame
// would decode to a garbled picture), and pictures above max_pixels.
RgbImage decode_jpeg(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels = 8192ULL * 8192ULL);

}  // namespace image
