#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The camera capture layer's portable interface. A backend (V4L2, or the scripted fake of the
// tests) lists devices and opens one; a device object streams and reads frames and releases the
// device when it is destroyed.
namespace camera {

enum class PixelFormat { mjpeg, yuyv, nv12, rgb, bgr, grey, other };

const char* pixel_format_name(PixelFormat format);

// Frames per second as a fraction, so 30000/1001 stays below 30.
struct FrameRate {
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 1;
};
// <0, 0, >0 as a is slower than, equal to or faster than b; a zero denominator is rate 0.
int compare_rates(FrameRate a, FrameRate b);

struct Format {
  PixelFormat pixel = PixelFormat::other;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  FrameRate rate;
};

struct DeviceInfo {
  std::string name;     // the device's own name
  std::uint32_t index;  // its position in the enumeration
};

// One frame as delivered: the bytes (rows without padding), the pixel format and the size of
// the negotiated format.
struct Frame {
  std::vector<std::uint8_t> bytes;
  PixelFormat pixel = PixelFormat::other;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A failure of the layer; what() is its text, e.g. "Device or resource busy (os error 16)".
// busy marks a device held by someone else.
class CameraError : public std::runtime_error {
 public:
  explicit CameraError(const std::string& text, bool busy = false) : std::runtime_error(text), busy_(busy) {}
  bool busy() const { return busy_; }

 private:
  bool busy_;
};

// The text of an OS error number: "<message> (os error N)".
std::string os_error_text(int code);

// An opened camera with its negotiated format. Destroying it stops a running stream and
// releases the device.
class Device {
 public:
  virtual ~Device() = default;
  virtual const Format& format() const = 0;
  virtual void start() = 0;
  // Waits at most timeout for the next frame; throws CameraError (a timeout included).
  virtual Frame read_frame(std::chrono::milliseconds timeout) = 0;
  virtual void stop() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Devices in enumeration order; throws CameraError when enumeration fails.
  virtual std::vector<DeviceInfo> enumerate() = 0;
  // Opens the device at that position with the format choose_format picks from its offers.
  virtual std::unique_ptr<Device> open(std::uint32_t index) = 0;
};

}  // namespace camera

namespace camera {

// The text of a frame read that gave up waiting.
std::string frame_timeout_text(std::chrono::milliseconds waited);

}  // namespace camera
