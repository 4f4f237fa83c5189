/*
 * Defines the default pixel request and picks the index of the best offer. The order is rate
 * first, then width, then height, and among equal offers the last one wins.
 */
#include "camera/format_choice.hpp"

#include <algorithm>

namespace camera {

const FormatRequest& rgb_frame_formats() {
  static const FormatRequest kRequest{
      {PixelFormat::mjpeg, PixelFormat::yuyv, PixelFormat::nv12, PixelFormat::rgb, PixelFormat::bgr}};
  return kRequest;
}

std::optional<std::size_t> choose_format(const std::vector<Format>& offers, const FormatRequest& request) {
  const auto requested = [&request](PixelFormat p) {
    return std::find(request.pixels.begin(), request.pixels.end(), p) != request.pixels.end();
  };
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < offers.size(); ++i) {
    const Format& f = offers[i];
    if (!requested(f.pixel)) continue;
    if (!best) {
      best = i;
      continue;
    }
    const Format& b = offers[*best];
    // Only compare_rates' sign is used: positive means f is faster than the current best.
    const int rate = compare_rates(f.rate, b.rate);
    // ">=" on the last step: of equal offers the later one wins.
    if (rate > 0 || (rate == 0 && (f.width > b.width || (f.width == b.width && f.height >= b.height)))) best = i;
  }
  return best;
}

}  // namespace camera
