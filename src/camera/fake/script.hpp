#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "camera/camera.hpp"

// The scripted camera's script, a JSON file:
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
// Pixel names: MJPEG, YUYV, NV12, RAWRGB, RAWBGR, GRAY, H264.
namespace camera::fake {

struct Steps {
  std::chrono::milliseconds open{0}, start{0}, read{0}, stop{0};
};

struct Failures {
  std::optional<std::string> open, start, read, stop;
};

struct DeviceScript {
  std::string name;
  std::vector<Format> formats;
  bool exclusive = false;
  Steps delay;
  Failures fail;
  bool corrupt = false;
  std::chrono::milliseconds dark{0};
  std::uint64_t damage_every = 0;
  int open_errno = 0;
  std::string node;
};

struct Script {
  std::vector<DeviceScript> devices;
  std::optional<std::string> enumerate_error;
  std::string counts_file;
};

// The script at that path; throws CameraError with a text naming it when it cannot be read or
// parsed.
Script load_script(const std::filesystem::path& path);

}  // namespace camera::fake
