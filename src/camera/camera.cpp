/*
 * Gives pixel formats their log names and orders frame rates held as fractions, without floating
 * point.
 */
#include "camera/camera.hpp"

namespace camera {

const char* pixel_format_name(PixelFormat format) {
  switch (format) {
    case PixelFormat::mjpeg: return "MJPEG";
    case PixelFormat::yuyv: return "YUYV";
    case PixelFormat::nv12: return "NV12";
    case PixelFormat::rgb: return "RAWRGB";
    case PixelFormat::bgr: return "RAWBGR";
    case PixelFormat::grey: return "GRAY";
    // Any value outside the listed enumerators also falls through to the generic name.
    case PixelFormat::other: break;
  }
  return "other";
}

int compare_rates(FrameRate a, FrameRate b) {
  // a.n / a.d against b.n / b.d without division; a zero denominator counts as rate 0.
  const std::uint64_t an = a.denominator ? a.numerator : 0, ad = a.denominator ? a.denominator : 1;
  const std::uint64_t bn = b.denominator ? b.numerator : 0, bd = b.denominator ? b.denominator : 1;
  // Each product is 32 by 32 bits and fits in 64. For example, 30000/1001 against 30/1 gives 30000
  // against 30030, so the result is -1.
  const std::uint64_t l = an * bd, r = bn * ad;
  return l < r ? -1 : (l > r ? 1 : 0);
}

std::string frame_timeout_text(std::chrono::milliseconds waited) {
  return "timed out after " + std::to_string(waited.count()) + " ms waiting for a frame";
}

}  // namespace camera
