#include "app/commands/camera.hpp"

#include "app/base64.hpp"
#include "app/command_error.hpp"
#include "app/log.hpp"
#include "app/quoted.hpp"
#include "camera/cameras.hpp"
#include "camera/convert.hpp"
#include "image/jpeg.hpp"
#include "shell/app_handle.hpp"
#include "shell/command_args.hpp"
#include "shell/runtime.hpp"

namespace app {
namespace {

constexpr std::string_view busy_text =
    "Camera busy! Make sure no other Plexadrome instances or camera apps are running.";

bool has_control(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// Ids and stream ids come from the page: one holding control characters is written quoted so
// that it cannot break or forge log lines.
void log_text(std::string_view what, const std::string& text) {
  out_line(std::string(what) + (has_control(text) ? app::quoted(text) : text));
}

std::uint32_t require_camera(const std::string& camera_id) {
  const auto index = camera_index_from_id(camera_id);
  if (!index) throw CommandError("No valid camera available");
  return *index;
}

void stop_quietly(camera::Device& device) {
  try {
    device.stop();
  } catch (const std::exception&) {
    // The result of stopping is never reported.
  }
}

}  // namespace

std::optional<std::uint32_t> camera_index_from_id(std::string_view id) {
  if (id.find("No cameras") != std::string_view::npos || id.find("Error") != std::string_view::npos) {
    return std::nullopt;
  }
  const auto open = id.rfind('(');
  if (open == std::string_view::npos) return 0;
  std::string_view piece = id.substr(open + 1);
  if (const auto close = piece.find(')'); close != std::string_view::npos) piece = piece.substr(0, close);
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFFFFFULL) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

std::string stream_id(std::uint32_t index, std::chrono::system_clock::time_point now) {
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  return "camera_" + std::to_string(index) + "_" + std::to_string(secs < 0 ? 0 : secs);
}

namespace capture {

void initialize() { out_line("Camera system initialized (V4L2 capture layer)"); }

std::vector<std::string> available_cameras(camera::Cameras& cameras) {
  std::vector<camera::DeviceInfo> devices;
  try {
    devices = cameras.enumerate();
  } catch (const std::exception& e) {
    err_line(std::string("Error querying cameras: ") + e.what());
    return {"Error detecting cameras"};
  }
  if (devices.empty()) return {"No cameras detected"};
  std::vector<std::string> ids;
  for (const auto& d : devices) ids.push_back(d.name + " (" + std::to_string(d.index) + ")");
  return ids;
}

std::string start_preview(camera::Cameras& cameras, const std::string& camera_id, const Options&) {
  log_text("Starting camera preview for: ", camera_id);
  const std::uint32_t index = require_camera(camera_id);
  std::optional<camera::Cameras::Session> session;
  try {
    session.emplace(cameras.open(index));
  } catch (const std::exception& e) {
    throw CommandError(std::string("Failed to initialize camera: ") + e.what());
  }
  try {
    (*session)->start();
  } catch (const camera::CameraError& e) {
    if (e.busy() || std::string_view(e.what()).find("lockForConfiguration") != std::string_view::npos) {
      throw CommandError(std::string(busy_text));
    }
    throw CommandError(std::string("Failed to access camera: ") + e.what());
  } catch (const std::exception& e) {
    throw CommandError(std::string("Failed to access camera: ") + e.what());
  }
  const std::string id = stream_id(index, std::chrono::system_clock::now());
  stop_quietly(session->device());
  out_line("Camera preview ready - stream ID: " + id);
  return id;
}

void stop_preview(const std::string& stream_id) { log_text("Stopping camera preview: ", stream_id); }

std::string frame(camera::Cameras& cameras, const std::string& camera_id, const Options& options) {
  return jpeg_data_url(cameras, require_camera(camera_id), options);
}

std::string photo(camera::Cameras& cameras, const std::string& camera_id, const Options& options) {
  log_text("Capturing photo from camera: ", camera_id);
  return jpeg_data_url(cameras, require_camera(camera_id), options);
}

std::string jpeg_data_url(camera::Cameras& cameras, std::uint32_t index, const Options& options) {
  std::optional<camera::Cameras::Session> session;
  try {
    session.emplace(cameras.open(index));
  } catch (const std::exception& e) {
    throw CommandError(std::string("Failed to create camera: ") + e.what());
  }
  camera::Device& device = session->device();
  try {
    device.start();
  } catch (const std::exception& e) {
    throw CommandError(std::string("Failed to open camera stream: ") + e.what());
  }
  camera::Frame frame;
  try {
    frame = device.read_frame(options.frame_timeout);
  } catch (const std::exception& e) {
    stop_quietly(device);
    throw CommandError(std::string("Failed to capture frame: ") + e.what());
  }
  image::RgbImage square;
  try {
    square = camera::to_rgb_square(frame);
  } catch (const std::exception& e) {
    stop_quietly(device);
    throw CommandError(std::string("Failed to decode frame: ") + e.what());
  }
  std::string jpeg;
  try {
    jpeg = image::encode_jpeg(square, capture_jpeg_quality);
  } catch (const std::exception& e) {
    stop_quietly(device);
    throw CommandError(std::string("Failed to encode JPEG: ") + e.what());
  }
  std::string url = "data:image/jpeg;base64,";
  url.reserve(url.size() + (jpeg.size() + 2) / 3 * 4);
  base64_encode_append(url, jpeg);
  stop_quietly(device);
  return url;
}

}  // namespace capture

shell::OperationTable camera_commands() {
  using shell::read_arg;
  using shell::RunsOn;
  return {
      {"initialize_camera_system",
       [](shell::CommandRequest&) -> shell::Json {
         capture::initialize();
         return nullptr;
       },
       RunsOn::blocking},
      {"get_available_cameras",
       [](shell::CommandRequest&) -> shell::Json { return capture::available_cameras(camera::process_cameras()); },
       RunsOn::blocking},
      {"start_camera_preview",
       [](shell::CommandRequest& r) -> shell::Json {
         auto id = read_arg<std::string>(r, "cameraId");
         return capture::start_preview(camera::process_cameras(), id);
       },
       RunsOn::blocking},
      {"stop_camera_preview",
       [](shell::CommandRequest& r) -> shell::Json {
         capture::stop_preview(read_arg<std::string>(r, "streamId"));
         return nullptr;
       },
       RunsOn::blocking},
      {"get_camera_frame",
       [](shell::CommandRequest& r) -> shell::Json {
         auto id = read_arg<std::string>(r, "cameraId");
         return capture::frame(camera::process_cameras(), id);
       },
       RunsOn::blocking},
      {"capture_photo_from_camera",
       [](shell::CommandRequest& r) -> shell::Json {
         auto id = read_arg<std::string>(r, "cameraId");
         return capture::photo(camera::process_cameras(), id);
       },
       RunsOn::blocking},
  };
}

}  // namespace app
