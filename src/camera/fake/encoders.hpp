#pragma once
#include <cstdint>
#include <vector>

#include "camera/camera.hpp"
#include "image/rgb_image.hpp"

namespace camera::fake {

// The picture as a camera would deliver it in that pixel format (MJPEG at quality 90); nothing
// for a format no camera here delivers.
std::vector<std::uint8_t> encode_frame(const image::RgbImage& picture, PixelFormat pixel);

}  // namespace camera::fake
