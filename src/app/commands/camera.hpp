#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/operation.hpp"

namespace camera {
class Cameras;
}

namespace app {

// The JPEG quality of every preview frame and photo.
inline constexpr int kCaptureJpegQuality = 75;

// The camera id check and index: nullopt for a placeholder (any text containing "No cameras"
// or "Error"); otherwise the unsigned number between the last "(" and the next ")" (or the
// end), an optional "+" then digits only, and 0 for anything else or above 4294967295.
std::optional<std::uint32_t> camera_index_from_id(std::string_view id);

// "camera_<index>_<whole seconds since 1970>" (0 seconds for a clock before 1970).
std::string stream_id(std::uint32_t index, std::chrono::system_clock::time_point now);

// The camera index a stream id names ("camera_<index>_<seconds>"), or nullopt.
std::optional<std::uint32_t> camera_index_from_stream_id(std::string_view stream_id);

// initialize_camera_system, get_available_cameras, start_camera_preview, stop_camera_preview,
// get_camera_frame and capture_photo_from_camera over the process's cameras. The commands that
// may wait for a device run on the runtime's device pool, the others on the blocking pool; the
// runtime's shutdown closes the streams still running.
shell::OperationTable camera_commands();
// The same over the given cameras, which outlive the table.
shell::OperationTable camera_commands(camera::Cameras& cameras);

// The same bodies over a given set of cameras; each throws app::CommandError with the text the
// page receives.
namespace capture {

struct Options {
  // How long a request may take to get a whole frame of a settled stream: a hung camera
  // answers instead of holding on.
  std::chrono::milliseconds frame_timeout{3000};
  // So many damaged frames in a row end the request; fewer are passed over.
  int damaged_run = 5;
};

void initialize(camera::Cameras& cameras);
std::vector<std::string> available_cameras(camera::Cameras& cameras);
std::string start_preview(camera::Cameras& cameras, const std::string& camera_id, const Options& options = {});
void stop_preview(camera::Cameras& cameras, const std::string& stream_id);
std::string frame(camera::Cameras& cameras, const std::string& camera_id, const Options& options = {});
std::string photo(camera::Cameras& cameras, const std::string& camera_id, const Options& options = {});

// Take the device's turn (opening it and starting its stream unless they run), read the next
// whole frame of the settled stream, convert its centred square to RGB, encode it as JPEG and
// answer "data:image/jpeg;base64,...". The stream stays running for the next request unless
// it failed.
std::string jpeg_data_url(camera::Cameras& cameras, std::uint32_t index, const Options& options = {});

}  // namespace capture

}  // namespace app
