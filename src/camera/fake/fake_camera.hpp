#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "camera/camera.hpp"
#include "image/rgb_image.hpp"

// A scripted camera for tests, reachable in the real program only when automation is on and
// PLEXADROME_FAKE_CAMERA names its script. The script is a JSON file read afresh at every
// enumeration and open, so a test can change the cameras while the program runs:
//
//   {
//     "devices": [{
//       "name": "Desk Cam (USB)",
//       "formats": [{"pixel": "YUYV", "width": 640, "height": 480, "fps": 30},
//                   {"pixel": "MJPEG", "width": 1280, "height": 720, "fps": [30000, 1001]}],
//       "exclusive": true,                       // a second open while one is held is "busy"
//       "delayMs": {"open": 0, "start": 0, "read": 250, "stop": 0},
//       "fail": {"open": "text", "start": "text", "read": "text", "stop": "text"},
//       "frame": "pattern",                      // or "corrupt": MJPEG bytes that do not decode
//       "darkMs": 250,                           // frames of a stream's first 250 ms are dark
//       "damageEvery": 3,                        // frames 0, 3, 6... of a stream are damaged
//       "openErrno": 13,                         // listed as a node that cannot be opened
//       "node": "/dev/video0"                    // the node named then (default /dev/video<i>)
//     }],
//     "enumerateError": "text",                  // enumeration fails with this text
//     "countsFile": "/tmp/counts.json"           // {"opens", "closes", "reads", "open"} after each change
//   }
//
// A started stream makes a frame every 1/fps seconds, as a camera does; a read answers the
// newest one not read yet, or waits for the next, and takes delayMs.read at least. Pixel
// names: MJPEG, YUYV, NV12, RAWRGB, RAWBGR, GRAY, H264. A missing or unreadable script fails
// the enumeration and every open with a text naming it.
namespace camera::fake {

struct Counts {
  std::uint64_t opens = 0;
  std::uint64_t closes = 0;
  std::uint64_t reads = 0;
  std::uint64_t open = 0;  // devices open right now
};

class FakeBackend final : public Backend {
 public:
  explicit FakeBackend(std::filesystem::path script);
  ~FakeBackend() override;

  std::string name() const override { return "scripted fake"; }
  Enumeration enumerate() override;
  std::unique_ptr<Device> open(std::uint32_t index, const FormatRequest& request) override;

  Counts counts() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The test picture of frame number n: a dark surround, the centred square with a red band at
// its left edge and a blue band at its right edge (so a crop can be checked), and a gradient
// that moves with n between them. A dark picture is the same at an eighth of its brightness,
// as a camera's first frames come before the exposure has settled.
image::RgbImage pattern(std::uint32_t width, std::uint32_t height, std::uint64_t n, bool dark = false);

// The marker bands' width for a square of that side.
std::uint32_t marker_width(std::uint32_t side);

// The picture as the camera would deliver it in that pixel format (MJPEG at quality 90).
std::vector<std::uint8_t> encode_frame(const image::RgbImage& picture, PixelFormat pixel);

}  // namespace camera::fake
