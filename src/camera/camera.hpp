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

// A node the enumeration could not look at, and why.
struct SkippedNode {
  std::string node;     // e.g. "/dev/video0"
  std::string reason;   // the OS text, e.g. "Permission denied (os error 13)"
  bool denied = false;  // the user may not open it (not in the group that owns it)
};

struct Enumeration {
  std::vector<DeviceInfo> devices;
  std::vector<SkippedNode> skipped;
};

// What a device is opened for: the pixel formats the caller can take, in no order of
// preference.
struct FormatRequest {
  std::vector<PixelFormat> pixels;
  bool operator==(const FormatRequest&) const = default;
};

// One frame as delivered: the bytes (rows without padding), the pixel format and the size of
// the negotiated format, and when the camera took it (as the device says, else when it was
// handed over; the epoch when the device does not say).
struct Frame {
  std::vector<std::uint8_t> bytes;
  PixelFormat pixel = PixelFormat::other;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::chrono::steady_clock::time_point taken{};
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

// A frame read that gave up at its deadline.
class FrameTimeout : public CameraError {
 public:
  using CameraError::CameraError;
};

// An opened camera with its negotiated format. Destroying it stops a running stream and
// releases the device.
class Device {
 public:
  virtual ~Device() = default;
  virtual const Format& format() const = 0;
  virtual void start() = 0;
  // The newest frame the stream has delivered since the last read, or the next one when there
  // is none, waiting until the deadline at most; throws CameraError (FrameTimeout at the
  // deadline).
  virtual Frame read_frame(std::chrono::steady_clock::time_point deadline) = 0;
  virtual void stop() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // The layer's name as the log says it, e.g. "V4L2".
  virtual std::string name() const = 0;
  // Devices in enumeration order, and the nodes passed over; throws CameraError when
  // enumeration fails.
  virtual Enumeration enumerate() = 0;
  // Opens the device at that position with the format choose_format picks from its offers.
  virtual std::unique_ptr<Device> open(std::uint32_t index, const FormatRequest& request) = 0;
};

// The text of a frame read that gave up waiting.
std::string frame_timeout_text(std::chrono::milliseconds waited);

}  // namespace camera
