#include "camera/format_choice.hpp"

#include <algorithm>

namespace camera {

const char* pixel_format_name(PixelFormat format) {
  switch (format) {
    case PixelFormat::mjpeg: return "MJPEG";
    case PixelFormat::yuyv: return "YUYV";
    case PixelFormat::nv12: return "NV12";
    case PixelFormat::rgb: return "RAWRGB";
    case PixelFormat::bgr: return "RAWBGR";
    case PixelFormat::grey: return "GRAY";
    case PixelFormat::other: break;
  }
  return "other";
}

int compare_rates(FrameRate a, FrameRate b) {
  // a.n / a.d against b.n / b.d without division; a zero denominator counts as rate 0.
  const std::uint64_t an = a.denominator ? a.numerator : 0, ad = a.denominator ? a.denominator : 1;
  const std::uint64_t bn = b.denominator ? b.numerator : 0, bd = b.denominator ? b.denominator : 1;
  const std::uint64_t l = an * bd, r = bn * ad;
  return l < r ? -1 : (l > r ? 1 : 0);
}

const FormatRequest& rgb_frame_formats() {
  static const FormatRequest request{
      {PixelFormat::mjpeg, PixelFormat::yuyv, PixelFormat::nv12, PixelFormat::rgb, PixelFormat::bgr}};
  return request;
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
    const int rate = compare_rates(f.rate, b.rate);
    // ">=" on the last step: of equal offers the later one wins.
    if (rate > 0 || (rate == 0 && (f.width > b.width || (f.width == b.width && f.height >= b.height)))) best = i;
  }
  return best;
}

}  // namespace camera

namespace camera {

std::string frame_timeout_text(std::chrono::milliseconds waited) {
  return "timed out after " + std::to_string(waited.count()) + " ms waiting for a frame";
}

}  // namespace camera
