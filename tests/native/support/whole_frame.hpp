#pragma once
// A frame converted whole, pixel after pixel in the frame's own layout: the oracle the
// preview's square conversion is checked against, which converts only the pixels it keeps.
#include "camera/camera.hpp"
#include "image/rgb_image.hpp"

namespace camtest {

// The frame as an 8-bit RGB picture of its size (an MJPEG frame at the size written in it).
// Throws camera::ConvertError for a frame that does not hold a whole picture.
image::RgbImage whole_frame_rgb(const camera::Frame& frame);

}  // namespace camtest
