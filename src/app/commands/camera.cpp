/*
 * Serves the page's camera commands over camera::Cameras. Ids from the page become device indices
 * and a device turn is taken; a frame is then read, cut to its centred RGB square, encoded as JPEG
 * and answered as a Base64 data URL. Each stage turns its failure into a CommandError whose prefix
 * names the stage. table_over binds the command names to the capture functions through a callable
 * that yields the cameras at each call, so one set of bodies serves either the process's cameras
 * or a given set. The process-wide table also registers a shutdown hook that closes every stream,
 * on its first call that has an application.
 */
#include "app/commands/camera.hpp"

#include <functional>
#include <memory>
#include <mutex>

#include "app/base64.hpp"
#include "app/command_error.hpp"
#include "app/log.hpp"
#include "app/quoted.hpp"
#include "camera/cameras.hpp"
#include "camera/convert.hpp"
#include "camera/format_choice.hpp"
#include "image/jpeg.hpp"
#include "shell/app_handle.hpp"
#include "shell/command_args.hpp"
#include "shell/runtime.hpp"

namespace app {

using capture::Options;

namespace {

// Answered in place of the device's own message whenever starting a preview finds the camera busy.
constexpr std::string_view kBusyText =
    "Camera busy! Make sure no other Plexadrome instances or camera apps are running.";

// Ids and stream ids come from the page.
void log_text(std::string_view what, const std::string& text) { out_line(std::string(what) + log_safe(text)); }

// Only the placeholder entries that available_cameras answers are refused here; any other id
// yields an index, which is 0 when nothing parses.
std::uint32_t require_camera(const std::string& camera_id) {
  const auto index = camera_index_from_id(camera_id);
  if (!index) throw CommandError("No valid camera available");
  return *index;
}

using Clock = std::chrono::steady_clock;

// Every failure of taking the turn, whatever its type, becomes a CommandError led by the caller's
// stage text, e.g. "Failed to create camera: " followed by the cause.
camera::Cameras::Turn take_turn(camera::Cameras& cameras, std::uint32_t index, std::string_view failed) {
  try {
    return cameras.take(index, camera::rgb_frame_formats());
  } catch (const std::exception& e) {
    throw CommandError(std::string(failed) + e.what());
  }
}

// The centred square of the next whole frame. A damaged frame (one that does not convert) is
// passed over for the next while the time allows; only a run of them fails the request.
image::RgbImage next_square(camera::Cameras::Turn& turn, Clock::time_point deadline, const Options& options) {
  // damaged counts only consecutive conversion failures, since a converted frame returns at once.
  // With damaged_run 5, the fifth failure in a row ends the request, or an earlier one once the
  // deadline has passed. A read failure ends it at the first.
  for (int damaged = 0;;) {
    camera::Frame frame;
    try {
      frame = turn.read(deadline);
    } catch (const camera::FrameTimeout&) {
      throw CommandError("Failed to capture frame: " + camera::frame_timeout_text(options.frame_timeout));
    } catch (const std::exception& e) {
      throw CommandError(std::string("Failed to capture frame: ") + e.what());
    }
    try {
      return camera::to_rgb_square(frame);
    } catch (const std::exception& e) {
      if (++damaged >= options.damaged_run || Clock::now() >= deadline) {
        // Discarding the turn keeps a stream that yielded only damaged frames from staying for the
        // next request.
        turn.discard();
        throw CommandError(std::string("Failed to decode frame: ") + e.what());
      }
    }
  }
}

}  // namespace

// The placeholder test looks for the words anywhere, before any parsing. "USB Cam (2)" gives 2,
// "USB Cam (+7" gives 7, "USB Cam" and "Cam (x)" give 0, and "Error detecting cameras" gives
// nullopt.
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
    // Checked after every digit, so the 64-bit sum cannot overflow; a number above the 32-bit
    // range gives index 0, not nullopt.
    if (value > 0xFFFFFFFFULL) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

// Index 2 at 90 seconds past the epoch gives "camera_2_90"; a negative count is clamped to 0.
std::string stream_id(std::uint32_t index, std::chrono::system_clock::time_point now) {
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  return "camera_" + std::to_string(index) + "_" + std::to_string(secs < 0 ? 0 : secs);
}

// Only the digits up to the first "_" after the prefix are checked; what follows it is not.
// "camera_3_90" gives 3, while "camera__5", "camera_3" and "camera_x_1" give nullopt.
std::optional<std::uint32_t> camera_index_from_stream_id(std::string_view stream_id) {
  constexpr std::string_view kPrefix = "camera_";
  if (stream_id.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view rest = stream_id.substr(kPrefix.size());
  const auto end = rest.find('_');
  if (end == 0 || end == std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : rest.substr(0, end)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFFFFFULL) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

namespace capture {

void initialize(camera::Cameras& cameras) {
  out_line("Camera system initialized (" + cameras.layer_name() + " capture layer)");
}

// An enumeration that throws is logged and answered as one placeholder entry, which
// camera_index_from_id later refuses; skipped nodes are logged but do not stop the listing.
std::vector<std::string> available_cameras(camera::Cameras& cameras) {
  camera::Enumeration found;
  try {
    found = cameras.enumerate();
  } catch (const std::exception& e) {
    err_line(std::string("Error querying cameras: ") + e.what());
    return {"Error detecting cameras"};
  }
  // A node the user may not open is the usual reason for an empty list on a fresh desktop.
  for (const auto& node : found.skipped) {
    err_line("Cannot open camera node " + node.node + ": " + node.reason +
             (node.denied ? "; the user may need to be in the group that owns it (usually video)" : ""));
  }
  if (found.devices.empty()) return {"No cameras detected"};
  std::vector<std::string> ids;
  for (const auto& d : found.devices) ids.push_back(d.name + " (" + std::to_string(d.index) + ")");
  return ids;
}

// The options are not used. The turn taken here ends when this returns, after its stream has been
// started.
std::string start_preview(camera::Cameras& cameras, const std::string& camera_id, const Options&) {
  log_text("Starting camera preview for: ", camera_id);
  const std::uint32_t index = require_camera(camera_id);
  auto turn = take_turn(cameras, index, "Failed to initialize camera: ");
  try {
    turn.start();
  } catch (const camera::CameraError& e) {
    // Either the camera's own busy flag or a message containing "lockForConfiguration" counts as
    // busy and gets the fixed busy text.
    if (e.busy() || std::string_view(e.what()).find("lockForConfiguration") != std::string_view::npos) {
      throw CommandError(std::string(kBusyText));
    }
    throw CommandError(std::string("Failed to access camera: ") + e.what());
  } catch (const std::exception& e) {
    throw CommandError(std::string("Failed to access camera: ") + e.what());
  }
  // The stream keeps running: the preview's first frame comes from it once it has settled.
  std::string id = stream_id(index, std::chrono::system_clock::now());
  out_line("Camera preview ready - stream ID: " + id);
  return id;
}

// An id this code did not make is ignored without error. A valid one closes the device by its
// index, whichever stream that device runs.
void stop_preview(camera::Cameras& cameras, const std::string& stream_id) {
  log_text("Stopping camera preview: ", stream_id);
  if (const auto index = camera_index_from_stream_id(stream_id)) cameras.close(*index);
}

std::string frame(camera::Cameras& cameras, const std::string& camera_id, const Options& options) {
  return jpeg_data_url(cameras, require_camera(camera_id), options);
}

std::string photo(camera::Cameras& cameras, const std::string& camera_id, const Options& options) {
  log_text("Capturing photo from camera: ", camera_id);
  return jpeg_data_url(cameras, require_camera(camera_id), options);
}

std::string jpeg_data_url(camera::Cameras& cameras, std::uint32_t index, const Options& options) {
  image::RgbImage square;
  {
    auto turn = take_turn(cameras, index, "Failed to create camera: ");
    try {
      turn.start();
    } catch (const std::exception& e) {
      throw CommandError(std::string("Failed to open camera stream: ") + e.what());
    }
    // The time limit counts from the device's turn: waiting for it is not the camera's delay.
    square = next_square(turn, Clock::now() + options.frame_timeout, options);
  }  // the device's turn ends here: the encoding needs no device
  std::string jpeg;
  try {
    jpeg = image::encode_jpeg(square, kCaptureJpegQuality);
  } catch (const std::exception& e) {
    throw CommandError(std::string("Failed to encode JPEG: ") + e.what());
  }
  std::string url = "data:image/jpeg;base64,";
  // Reserves the Base64 length in advance, four characters per started group of three bytes: 1000
  // JPEG bytes give 1002 / 3 * 4 = 1336.
  url.reserve(url.size() + (jpeg.size() + 2) / 3 * 4);
  base64_encode_append(url, jpeg);
  return url;
}

}  // namespace capture

namespace {

// The table over the cameras that `cameras` answers when a call comes.
shell::OperationTable table_over(const std::function<camera::Cameras&()>& cameras) {
  using shell::read_arg;
  using shell::RunsOn;
  // cameras() is called inside each body at request time, never when the table is built. The four
  // commands that open or read a device run on the device pool.
  return {
      {"initialize_camera_system",
       [cameras](shell::CommandRequest&) -> shell::Json {
         capture::initialize(cameras());
         return nullptr;
       },
       RunsOn::blocking},
      {"get_available_cameras",
       [cameras](shell::CommandRequest&) -> shell::Json { return capture::available_cameras(cameras()); },
       RunsOn::blocking},
      {"start_camera_preview",
       [cameras](shell::CommandRequest& r) -> shell::Json {
         auto id = read_arg<std::string>(r, "cameraId");
         return capture::start_preview(cameras(), id);
       },
       RunsOn::device},
      {"stop_camera_preview",
       [cameras](shell::CommandRequest& r) -> shell::Json {
         capture::stop_preview(cameras(), read_arg<std::string>(r, "streamId"));
         return nullptr;
       },
       RunsOn::device},
      {"get_camera_frame",
       [cameras](shell::CommandRequest& r) -> shell::Json {
         auto id = read_arg<std::string>(r, "cameraId");
         return capture::frame(cameras(), id);
       },
       RunsOn::device},
      {"capture_photo_from_camera",
       [cameras](shell::CommandRequest& r) -> shell::Json {
         auto id = read_arg<std::string>(r, "cameraId");
         return capture::photo(cameras(), id);
       },
       RunsOn::device},
  };
}

}  // namespace

shell::OperationTable camera_commands(camera::Cameras& cameras) {
  return table_over([&cameras]() -> camera::Cameras& { return cameras; });
}

shell::OperationTable camera_commands() {
  // process_cameras is passed as the callable, so the process's instance is looked up at each
  // request.
  auto table = table_over(camera::process_cameras);
  // The first call that reaches the runtime arranges for its shutdown to close the streams.
  auto registered = std::make_shared<std::once_flag>();
  for (auto& entry : table) {
    // All six wrapped bodies share one once_flag, so the hook is registered at most once per
    // table; a request without an application skips it and still runs.
    entry.body = [body = std::move(entry.body), registered](shell::CommandRequest& r) -> shell::Json {
      if (r.app) {
        std::call_once(*registered,
                       [&r] { r.app->runtime().at_shutdown([] { camera::process_cameras().close_all(); }); });
      }
      return body(r);
    };
  }
  return table;
}

}  // namespace app
