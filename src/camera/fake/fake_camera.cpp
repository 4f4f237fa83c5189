/*
 * Simulates cameras from a JSON script that is read again at each enumerate and open. FakeBackend
 * lists the script's devices, leaving out those that have an open errno, and open picks a format
 * with choose_format, checks exclusivity and returns a FakeDevice. The backend and all its devices
 * share one State through a shared_ptr, guarded by its mutex. State holds the open, close and read
 * counts, a per-device open tally, a global frame counter and a cache of encoded frames, and each
 * change to the counts is written to the script's counts file. A device must be started before it
 * reads, and its reads are paced to the format's frame rate.
 */
#include "camera/fake/fake_camera.hpp"

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#include "camera/fake/encoders.hpp"
#include "camera/fake/pattern.hpp"
#include "camera/fake/script.hpp"
#include "camera/format_choice.hpp"
#include "os/error_text.hpp"

namespace camera::fake {

using Clock = std::chrono::steady_clock;

// Each FakeDevice holds a shared_ptr to this, so a device destroyed after its backend can still
// update the counts.
struct FakeBackend::State {
  std::filesystem::path script_path;
  std::mutex mutex;
  Counts counts;
  // Keyed by the enumeration index; open refuses an exclusive device while its entry is above
  // zero.
  std::map<std::uint32_t, int> open_by_device;
  // Shared by all devices, so reads from different devices still step through the frame slots in
  // turn.
  std::uint64_t frame_number = 0;
  // Recent frames by (pixel, width, height, frame slot): building a large frame costs more
  // than the capture it feeds, and a few distinct frames are enough to show movement.
  std::map<std::tuple<int, std::uint32_t, std::uint32_t, std::uint64_t, bool>, std::vector<std::uint8_t>> frames;
  // Reset from the script at every open, so the most recent open decides where the counts are
  // written.
  std::string counts_file;

  // Every caller shown holds the mutex, so the counts written are consistent.
  void write_counts() const { write_counts_file(counts_file, counts); }
};

namespace {

// The pattern takes only four positions; the cache is cleared once it holds 8 * 4 = 32 entries.
constexpr std::uint64_t kFrameSlots = 4;

class FakeDevice final : public Device {
 public:
  FakeDevice(std::shared_ptr<FakeBackend::State> state, std::uint32_t index, DeviceScript script, Format format)
      : state_(std::move(state)), index_(index), script_(std::move(script)), format_(format) {}

  // Undoes open's tallies and rewrites the counts file, so an exclusive device can be opened again
  // once this device is gone.
  ~FakeDevice() override {
    std::lock_guard lock(state_->mutex);
    state_->counts.closes++;
    state_->counts.open--;
    state_->open_by_device[index_]--;
    state_->write_counts();
  }

  const Format& format() const override { return format_; }

  // The start delay is slept before the failure check, so a scripted failure still costs its
  // delay. Frame times count from started_, so tick 0 falls at the moment of starting.
  void start() override {
    std::this_thread::sleep_for(script_.delay.start);
    if (script_.fail.start) throw CameraError(*script_.fail.start);
    streaming_ = true;
    started_ = Clock::now();
    last_tick_.reset();
    delivered_ = 0;
  }

  // The read is counted and a frame number taken before any check, so a read on a stopped stream
  // or a read that times out still shows in reads.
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
    // At 30 fps with no read delay, a read 50 ms after start gives tick = floor(50 / 33.3) = 1,
    // made at 33.3 ms. An immediate second read finds tick 1 already used, takes tick 2 and waits
    // until 66.7 ms.
    if (const auto period = frame_period(); period.count() > 0) {
      // The newest frame made by the time the read is done, unless it was read already.
      std::uint64_t tick = static_cast<std::uint64_t>((ready - started_) / period);
      if (last_tick_ && tick <= *last_tick_) tick = *last_tick_ + 1;
      made = started_ + std::chrono::duration_cast<Clock::duration>(period * tick);
      ready = std::max(ready, made);
      // Only a frame delivered in time is marked as read, so after a timeout the next read can
      // still return that frame.
      if (ready <= deadline) last_tick_ = tick;
    }
    if (ready > deadline) {
      // Sleeping to the deadline before throwing makes a timeout take the full wait, as it would
      // with a real camera.
      std::this_thread::sleep_until(deadline);
      throw FrameTimeout("no frame before the deadline");
    }
    std::this_thread::sleep_until(ready);
    if (script_.fail.read) throw CameraError(*script_.fail.read);

    // Darkness follows when the frame was made, not when it was read.
    const bool dark = made - started_ < script_.dark;
    // Counts per stream, because start resets it; with damageEvery set, the first frame of each
    // stream is always damaged.
    const std::uint64_t number = delivered_++;
    Frame frame{frame_bytes(n, dark), format_.pixel, format_.width, format_.height, made};
    if (script_.corrupt || (script_.damage_every && number % script_.damage_every == 0)) {
      if (format_.pixel == PixelFormat::mjpeg) {
        // A halved MJPEG does not decode; a raw frame one byte short no longer matches its size.
        frame.bytes.resize(frame.bytes.size() / 2);
      } else if (!frame.bytes.empty()) {
        frame.bytes.pop_back();
      }
    }
    return frame;
  }

  void stop() override {
    std::this_thread::sleep_for(script_.delay.stop);
    // Cleared before the failure check, so a scripted stop failure still leaves the stream
    // stopped.
    streaming_ = false;
    if (script_.fail.stop) throw CameraError(*script_.fail.stop);
  }

 private:
  // A rate of 30000/1001 gives 1001/30000 s ≈ 33.37 ms. A zero part gives 0, and then reads wait
  // only for the read delay.
  std::chrono::duration<double> frame_period() const {
    if (format_.rate.numerator == 0 || format_.rate.denominator == 0) return std::chrono::duration<double>(0);
    return std::chrono::duration<double>(static_cast<double>(format_.rate.denominator) / format_.rate.numerator);
  }

  // Encoding runs outside the lock so other devices are not held up. Two devices may encode the
  // same key at once; emplace keeps the first entry and each caller returns its own copy.
  std::vector<std::uint8_t> frame_bytes(std::uint64_t n, bool dark) {
    const auto key =
        std::make_tuple(static_cast<int>(format_.pixel), format_.width, format_.height, n % kFrameSlots, dark);
    {
      std::lock_guard lock(state_->mutex);
      if (auto it = state_->frames.find(key); it != state_->frames.end()) return it->second;
    }
    auto bytes = encode_frame(pattern(format_.width, format_.height, n % kFrameSlots, dark), format_.pixel);
    std::lock_guard lock(state_->mutex);
    if (state_->frames.size() >= 8 * kFrameSlots) state_->frames.clear();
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
  // erase_if keeps the script's order, so open's indices match enumerate's numbering.
  std::erase_if(devices, [](const DeviceScript& d) { return d.open_errno != 0; });
  return devices;
}

}  // namespace

// Devices with an open errno appear only as skipped entries, flagged when the errno is EACCES or
// EPERM; the rest are numbered from 0.
Enumeration FakeBackend::enumerate() {
  const Script s = load_script(state_->script_path);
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
  const Script s = load_script(state_->script_path);
  {
    std::lock_guard lock(state_->mutex);
    // Set before any check, so even a failing open switches the counts file.
    state_->counts_file = s.counts_file;
  }
  auto devices = openable(s.devices);
  if (index >= devices.size()) throw CameraError("no camera at index " + std::to_string(index));
  DeviceScript dev = std::move(devices[index]);
  // Delay, scripted failure and format choice all come before the tallies change, so a failed open
  // leaves the counts untouched.
  std::this_thread::sleep_for(dev.delay.open);
  if (dev.fail.open) throw CameraError(*dev.fail.open);
  const auto chosen = choose_format(dev.formats, request);
  if (!chosen) throw CameraError(kNoUsableFormatText);
  const Format format = dev.formats[*chosen];

  std::lock_guard lock(state_->mutex);
  // Checked under the same lock as the increment, so two concurrent opens cannot both pass.
  if (dev.exclusive && state_->open_by_device[index] > 0) {
    throw CameraError(os::error_text(EBUSY), true);
  }
  state_->open_by_device[index]++;
  state_->counts.opens++;
  state_->counts.open++;
  state_->write_counts();
  // The device keeps this copy of its script, so later edits to the file do not change a device
  // that is already open.
  return std::make_unique<FakeDevice>(state_, index, std::move(dev), format);
}

Counts FakeBackend::counts() const {
  std::lock_guard lock(state_->mutex);
  return state_->counts;
}

}  // namespace camera::fake
