/*
 * Parses the JSON script with nlohmann::json into a Script of device descriptions. Any missing key
 * takes a default. Any JSON parse or type error becomes a CameraError that names the script's
 * path, and a file that cannot be opened fails before parsing.
 */
#include "camera/fake/script.hpp"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace camera::fake {
namespace {

using Json = nlohmann::json;
using std::chrono::milliseconds;

// Any other name, including a missing one, gives other, which choose_format never picks under the
// default request.
PixelFormat pixel_by_name(const std::string& name) {
  if (name == "MJPEG") return PixelFormat::mjpeg;
  if (name == "YUYV") return PixelFormat::yuyv;
  if (name == "NV12") return PixelFormat::nv12;
  if (name == "RAWRGB") return PixelFormat::rgb;
  if (name == "RAWBGR") return PixelFormat::bgr;
  if (name == "GRAY") return PixelFormat::grey;
  return PixelFormat::other;
}

// [30000, 1001] is kept as given; 30 becomes 30/1; 29.97 is rounded to thousandths as 29970/1000.
FrameRate rate_of(const Json& fps) {
  if (fps.is_array() && fps.size() == 2) return {fps[0].get<std::uint32_t>(), fps[1].get<std::uint32_t>()};
  if (fps.is_number_integer()) return {fps.get<std::uint32_t>(), 1};
  return {static_cast<std::uint32_t>(std::lround(fps.get<double>() * 1000)), 1000};
}

// A missing key, or a delayMs that is not an object, gives 0 ms.
milliseconds ms_of(const Json& steps, const char* key) {
  return milliseconds(steps.is_object() ? steps.value(key, 0) : 0);
}

// A value that is not a string is ignored, as if absent.
std::optional<std::string> text_of(const Json& fail, const char* key) {
  if (fail.is_object() && fail.contains(key) && fail[key].is_string()) return fail[key].get<std::string>();
  return std::nullopt;
}

}  // namespace

Script load_script(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw CameraError("fake camera script " + path.string() + " cannot be read");
  try {
    const Json j = Json::parse(in);
    Script s;
    s.counts_file = j.value("countsFile", "");
    if (j.contains("enumerateError")) s.enumerate_error = j["enumerateError"].get<std::string>();
    for (const auto& d : j.value("devices", Json::array())) {
      DeviceScript dev;
      dev.name = d.value("name", "Fake Camera");
      for (const auto& f : d.value("formats", Json::array())) {
        Format fmt;
        fmt.pixel = pixel_by_name(f.value("pixel", ""));
        fmt.width = f.value("width", 0u);
        fmt.height = f.value("height", 0u);
        // Checked per format, so one oversized format rejects the whole script.
        if (fmt.width > 8192 || fmt.height > 8192) throw CameraError("fake camera formats stay within 8192x8192");
        // Without fps a format streams at 30/1.
        fmt.rate = rate_of(f.value("fps", Json(30)));
        dev.formats.push_back(fmt);
      }
      dev.exclusive = d.value("exclusive", false);
      const Json delay = d.value("delayMs", Json::object());
      dev.delay = {ms_of(delay, "open"), ms_of(delay, "start"), ms_of(delay, "read"), ms_of(delay, "stop")};
      const Json fail = d.value("fail", Json::object());
      dev.fail = {text_of(fail, "open"), text_of(fail, "start"), text_of(fail, "read"), text_of(fail, "stop")};
      // Any frame value other than "corrupt" gives the normal pattern.
      dev.corrupt = d.value("frame", "pattern") == "corrupt";
      dev.dark = milliseconds(d.value("darkMs", 0));
      dev.damage_every = d.value("damageEvery", 0u);
      dev.open_errno = d.value("openErrno", 0);
      // The default counts all earlier entries, openable or not, so the third device defaults to
      // /dev/video2.
      dev.node = d.value("node", "/dev/video" + std::to_string(s.devices.size()));
      s.devices.push_back(std::move(dev));
    }
    return s;
  } catch (const Json::exception& e) {
    throw CameraError("fake camera script " + path.string() + ": " + e.what());
  }
}

}  // namespace camera::fake
