#include "camera/fake/fake_camera.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <tuple>

#include "camera/format_choice.hpp"
#include "image/jpeg.hpp"
#include "os/error_text.hpp"

namespace camera::fake {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Steps {
  milliseconds open{0}, start{0}, read{0}, stop{0};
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
  milliseconds dark{0};
  std::uint64_t damage_every = 0;
  int open_errno = 0;
  std::string node;
};

struct Script {
  std::vector<DeviceScript> devices;
  std::optional<std::string> enumerate_error;
  std::string counts_file;
};

PixelFormat pixel_by_name(const std::string& name) {
  if (name == "MJPEG") return PixelFormat::mjpeg;
  if (name == "YUYV") return PixelFormat::yuyv;
  if (name == "NV12") return PixelFormat::nv12;
  if (name == "RAWRGB") return PixelFormat::rgb;
  if (name == "RAWBGR") return PixelFormat::bgr;
  if (name == "GRAY") return PixelFormat::grey;
  return PixelFormat::other;
}

FrameRate rate_of(const Json& fps) {
  if (fps.is_array() && fps.size() == 2) return {fps[0].get<std::uint32_t>(), fps[1].get<std::uint32_t>()};
  if (fps.is_number_integer()) return {fps.get<std::uint32_t>(), 1};
  return {static_cast<std::uint32_t>(std::lround(fps.get<double>() * 1000)), 1000};
}

milliseconds ms_of(const Json& steps, const char* key) {
  return milliseconds(steps.is_object() ? steps.value(key, 0) : 0);
}

std::optional<std::string> text_of(const Json& fail, const char* key) {
  if (fail.is_object() && fail.contains(key) && fail[key].is_string()) return fail[key].get<std::string>();
  return std::nullopt;
}

Script load(const std::filesystem::path& path) {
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
        if (fmt.width > 8192 || fmt.height > 8192) throw CameraError("fake camera formats stay within 8192x8192");
        fmt.rate = rate_of(f.value("fps", Json(30)));
        dev.formats.push_back(fmt);
      }
      dev.exclusive = d.value("exclusive", false);
      const Json delay = d.value("delayMs", Json::object());
      dev.delay = {ms_of(delay, "open"), ms_of(delay, "start"), ms_of(delay, "read"), ms_of(delay, "stop")};
      const Json fail = d.value("fail", Json::object());
      dev.fail = {text_of(fail, "open"), text_of(fail, "start"), text_of(fail, "read"), text_of(fail, "stop")};
      dev.corrupt = d.value("frame", "pattern") == "corrupt";
      dev.dark = milliseconds(d.value("darkMs", 0));
      dev.damage_every = d.value("damageEvery", 0u);
      dev.open_errno = d.value("openErrno", 0);
      dev.node = d.value("node", "/dev/video" + std::to_string(s.devices.size()));
      s.devices.push_back(std::move(dev));
    }
    return s;
  } catch (const Json::exception& e) {
    throw CameraError("fake camera script " + path.string() + ": " + e.what());
  }
}

// RGB to limited-range BT.601, the inverse of the conversion the frames go through.
std::uint8_t luma(int r, int g, int b) {
  return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}
std::uint8_t chroma_u(int r, int g, int b) {
  return static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
}
std::uint8_t chroma_v(int r, int g, int b) {
  return static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

}  // namespace

struct FakeBackend::State {
  std::filesystem::path script_path;
  std::mutex mutex;
  Counts counts;
  std::map<std::uint32_t, int> open_by_device;
  std::uint64_t frame_number = 0;
  // Recent frames by (pixel, width, height, frame slot): building a large frame costs more
  // than the capture it feeds, and a few distinct frames are enough to show movement.
  std::map<std::tuple<int, std::uint32_t, std::uint32_t, std::uint64_t, bool>, std::vector<std::uint8_t>> frames;
  std::string counts_file;

  void write_counts() {
    if (counts_file.empty()) return;
    const std::string tmp = counts_file + ".tmp";
    {
      std::ofstream out(tmp, std::ios::trunc);
      out << Json{{"opens", counts.opens}, {"closes", counts.closes}, {"reads", counts.reads}, {"open", counts.open}}
                 .dump();
    }
    std::rename(tmp.c_str(), counts_file.c_str());
  }
};

namespace {

constexpr std::uint64_t frame_slots = 4;

class FakeDevice final : public Device {
 public:
  FakeDevice(std::shared_ptr<FakeBackend::State> state, std::uint32_t index, DeviceScript script, Format format)
      : state_(std::move(state)), index_(index), script_(std::move(script)), format_(format) {}

  ~FakeDevice() override {
    std::lock_guard lock(state_->mutex);
    state_->counts.closes++;
    state_->counts.open--;
    state_->open_by_device[index_]--;
    state_->write_counts();
  }

  const Format& format() const override { return format_; }

  void start() override {
    std::this_thread::sleep_for(script_.delay.start);
    if (script_.fail.start) throw CameraError(*script_.fail.start);
    streaming_ = true;
    started_ = Clock::now();
    last_tick_.reset();
    delivered_ = 0;
  }

  Frame read_frame(Clock::time_point deadline) override {
    std::uint64_t n;
    {
      std::lock_guard lock(state_->mutex);
      state_->counts.reads++;
      n = state_->frame_number++;
      state_->write_counts();
    }
    if (!streaming_) throw CameraError("the stream is not started");
    Clock::time_point ready = Clock::now() + script_.delay.read;
    Clock::time_point made = ready;
    if (const auto period = frame_period(); period.count() > 0) {
      // The newest frame made by the time the read is done, unless it was read already.
      std::uint64_t tick = static_cast<std::uint64_t>((ready - started_) / period);
      if (last_tick_ && tick <= *last_tick_) tick = *last_tick_ + 1;
      made = started_ + std::chrono::duration_cast<Clock::duration>(period * tick);
      ready = std::max(ready, made);
      if (ready <= deadline) last_tick_ = tick;
    }
    if (ready > deadline) {
      std::this_thread::sleep_until(deadline);
      throw FrameTimeout("no frame before the deadline");
    }
    std::this_thread::sleep_until(ready);
    if (script_.fail.read) throw CameraError(*script_.fail.read);

    const bool dark = made - started_ < script_.dark;
    const std::uint64_t number = delivered_++;
    Frame frame{frame_bytes(n, dark), format_.pixel, format_.width, format_.height, made};
    if (script_.corrupt || (script_.damage_every && number % script_.damage_every == 0)) {
      if (format_.pixel == PixelFormat::mjpeg) {
        frame.bytes.resize(frame.bytes.size() / 2);
      } else if (!frame.bytes.empty()) {
        frame.bytes.pop_back();
      }
    }
    return frame;
  }

  void stop() override {
    std::this_thread::sleep_for(script_.delay.stop);
    streaming_ = false;
    if (script_.fail.stop) throw CameraError(*script_.fail.stop);
  }

 private:
  std::chrono::duration<double> frame_period() const {
    if (format_.rate.numerator == 0 || format_.rate.denominator == 0) return std::chrono::duration<double>(0);
    return std::chrono::duration<double>(static_cast<double>(format_.rate.denominator) / format_.rate.numerator);
  }

  std::vector<std::uint8_t> frame_bytes(std::uint64_t n, bool dark) {
    const auto key =
        std::make_tuple(static_cast<int>(format_.pixel), format_.width, format_.height, n % frame_slots, dark);
    {
      std::lock_guard lock(state_->mutex);
      if (auto it = state_->frames.find(key); it != state_->frames.end()) return it->second;
    }
    auto bytes = encode_frame(pattern(format_.width, format_.height, n % frame_slots, dark), format_.pixel);
    std::lock_guard lock(state_->mutex);
    if (state_->frames.size() >= 8 * frame_slots) state_->frames.clear();
    state_->frames.emplace(key, bytes);
    return bytes;
  }

  std::shared_ptr<FakeBackend::State> state_;
  std::uint32_t index_;
  DeviceScript script_;
  Format format_;
  bool streaming_ = false;
  Clock::time_point started_;
  std::optional<std::uint64_t> last_tick_;
  std::uint64_t delivered_ = 0;
};

}  // namespace

FakeBackend::FakeBackend(std::filesystem::path script) : state_(std::make_shared<State>()) {
  state_->script_path = std::move(script);
}

FakeBackend::~FakeBackend() = default;

namespace {

// The devices that can be opened, as the enumeration numbers them.
std::vector<DeviceScript> openable(std::vector<DeviceScript> devices) {
  std::erase_if(devices, [](const DeviceScript& d) { return d.open_errno != 0; });
  return devices;
}

}  // namespace

Enumeration FakeBackend::enumerate() {
  const Script s = load(state_->script_path);
  if (s.enumerate_error) throw CameraError(*s.enumerate_error);
  Enumeration out;
  for (const auto& d : s.devices) {
    if (d.open_errno) {
      out.skipped.push_back({d.node, os::error_text(d.open_errno), d.open_errno == EACCES || d.open_errno == EPERM});
    }
  }
  const auto devices = openable(s.devices);
  for (std::uint32_t i = 0; i < devices.size(); ++i) out.devices.push_back({devices[i].name, i});
  return out;
}

std::unique_ptr<Device> FakeBackend::open(std::uint32_t index, const FormatRequest& request) {
  const Script s = load(state_->script_path);
  {
    std::lock_guard lock(state_->mutex);
    state_->counts_file = s.counts_file;
  }
  auto devices = openable(s.devices);
  if (index >= devices.size()) throw CameraError("no camera at index " + std::to_string(index));
  DeviceScript dev = std::move(devices[index]);
  std::this_thread::sleep_for(dev.delay.open);
  if (dev.fail.open) throw CameraError(*dev.fail.open);
  const auto chosen = choose_format(dev.formats, request);
  if (!chosen) throw CameraError(no_usable_format_text);
  const Format format = dev.formats[*chosen];

  std::lock_guard lock(state_->mutex);
  if (dev.exclusive && state_->open_by_device[index] > 0) {
    throw CameraError(os::error_text(EBUSY), true);
  }
  state_->open_by_device[index]++;
  state_->counts.opens++;
  state_->counts.open++;
  state_->write_counts();
  return std::make_unique<FakeDevice>(state_, index, std::move(dev), format);
}

Counts FakeBackend::counts() const {
  std::lock_guard lock(state_->mutex);
  return state_->counts;
}

std::uint32_t marker_width(std::uint32_t side) { return std::max<std::uint32_t>(2, side / 16); }

image::RgbImage pattern(std::uint32_t width, std::uint32_t height, std::uint64_t n, bool dark) {
  image::RgbImage out{width, height, std::vector<std::uint8_t>(image::rgb_size(width, height))};
  const image::Rect sq = image::centre_square(width, height);
  const std::uint32_t band = marker_width(sq.width);
  std::uint8_t* p = out.pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    const bool row_in = y >= sq.top && y < sq.top + sq.height;
    for (std::uint32_t x = 0; x < width; ++x, p += 3) {
      const bool col_in = x >= sq.left && x < sq.left + sq.width;
      std::uint8_t r = 24, g = 24, b = 24;
      if (row_in && col_in) {
        const std::uint32_t cx = x - sq.left;
        if (cx < band) {
          r = 255, g = 0, b = 0;
        } else if (cx >= sq.width - band) {
          r = 0, g = 0, b = 255;
        } else {
          // A diagonal ramp that slides a quarter of the square each frame.
          const std::uint64_t phase = (std::uint64_t{cx} + (y - sq.top) + n * sq.width / 4) % (sq.width ? sq.width : 1);
          r = static_cast<std::uint8_t>(phase * 255 / (sq.width ? sq.width : 1));
          g = 160;
          b = static_cast<std::uint8_t>(255 - r);
        }
      }
      if (dark) {
        r = static_cast<std::uint8_t>(r / 8);
        g = static_cast<std::uint8_t>(g / 8);
        b = static_cast<std::uint8_t>(b / 8);
      }
      p[0] = r, p[1] = g, p[2] = b;
    }
  }
  return out;
}

std::vector<std::uint8_t> encode_frame(const image::RgbImage& picture, PixelFormat pixel) {
  const auto& px = picture.pixels;
  const std::size_t count = std::size_t{picture.width} * picture.height;
  switch (pixel) {
    case PixelFormat::mjpeg: {
      const std::string jpeg = image::encode_jpeg(picture, 90);
      return {jpeg.begin(), jpeg.end()};
    }
    case PixelFormat::rgb: return px;
    case PixelFormat::bgr: {
      std::vector<std::uint8_t> out(px.size());
      for (std::size_t i = 0; i < px.size(); i += 3) out[i] = px[i + 2], out[i + 1] = px[i + 1], out[i + 2] = px[i];
      return out;
    }
    case PixelFormat::yuyv: {
      std::vector<std::uint8_t> out(count / 2 * 4);
      for (std::size_t i = 0, o = 0; i + 1 < count; i += 2, o += 4) {
        const std::uint8_t* a = &px[i * 3];
        const std::uint8_t* b = &px[i * 3 + 3];
        const int r = (a[0] + b[0]) / 2, g = (a[1] + b[1]) / 2, bl = (a[2] + b[2]) / 2;
        out[o] = luma(a[0], a[1], a[2]);
        out[o + 1] = chroma_u(r, g, bl);
        out[o + 2] = luma(b[0], b[1], b[2]);
        out[o + 3] = chroma_v(r, g, bl);
      }
      return out;
    }
    case PixelFormat::nv12: {
      const std::uint32_t w = picture.width, h = picture.height;
      std::vector<std::uint8_t> out(count + count / 2);
      for (std::size_t i = 0; i < count; ++i) out[i] = luma(px[i * 3], px[i * 3 + 1], px[i * 3 + 2]);
      for (std::uint32_t y = 0; y + 1 < h; y += 2) {
        for (std::uint32_t x = 0; x + 1 < w; x += 2) {
          const std::uint8_t* q = &px[(std::size_t{y} * w + x) * 3];
          const int r = q[0], g = q[1], b = q[2];
          std::uint8_t* uv = &out[count + std::size_t{y / 2} * w + x];
          uv[0] = chroma_u(r, g, b);
          uv[1] = chroma_v(r, g, b);
        }
      }
      return out;
    }
    case PixelFormat::grey: {
      std::vector<std::uint8_t> out(count);
      for (std::size_t i = 0; i < count; ++i) out[i] = luma(px[i * 3], px[i * 3 + 1], px[i * 3 + 2]);
      return out;
    }
    case PixelFormat::other: break;
  }
  return {};
}

}  // namespace camera::fake
