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
inline constexpr int capture_jpeg_quality = 75;

// The camera id check and index: nullopt for a placeholder (any text containing "No cameras"
// or "Error"); otherwise the unsigned number between the last "(" and the next ")" (or the
// end), an optional "+" then digits only, and 0 for anything else or above 4294967295.
std::optional<std::uint32_t> camera_index_from_id(std::string_view id);

// "camera_<index>_<whole seconds since 1970>" (0 seconds for a clock before 1970).
std::string stream_id(std::uint32_t index, std::chrono::system_clock::time_point now);

// initialize_camera_system, get_available_cameras, start_camera_preview, stop_camera_preview,
// get_camera_frame and capture_photo_from_camera. Every device call runs on the runtime's
// blocking pool, and no camera stays open once a command has answered.
shell::OperationTable camera_commands();

// The same bodies over a given set of cameras; each throws app::CommandError with the text the
// page receives.
namespace capture {

struct Options {
  // How long a frame read waits before it fails: a hung camera answers instead of holding on.
  std::chrono::milliseconds frame_timeout{3000};
};

void initialize();
std::vector<std::string> available_cameras(camera::Cameras& cameras);
std::string start_preview(camera::Cameras& cameras, const std::string& camera_id, const Options& options = {});
void stop_preview(const std::string& stream_id);
std::string frame(camera::Cameras& cameras, const std::string& camera_id, const Options& options = {});
std::string photo(camera::Cameras& cameras, const std::string& camera_id, const Options& options = {});

// Open, start, read one frame, convert to RGB, cut the centred square, encode as JPEG and
// answer "data:image/jpeg;base64,...".
std::string jpeg_data_url(camera::Cameras& cameras, std::uint32_t index, const Options& options = {});

}  // namespace capture

}  // namespace app
