#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "camera/camera.hpp"

namespace camera {

struct StreamTimes {
  // A freshly started stream's frames are dropped for this long: a webcam takes a few hundred
  // milliseconds to start, and its first frames are dark while the exposure settles.
  std::chrono::milliseconds settle{300};
  // A stream no request has used for this long is closed.
  std::chrono::milliseconds idle{1000};
};

// The cameras of the process: one backend, and a device used by one request at a time. A
// device's stream keeps running between requests for the same format, so the preview's poll
// and a photo read the next frame of a settled stream instead of starting the camera each
// time. A stream is closed when it has been idle for a while, when asked to, when a request
// wants another format, when its read fails, and when the cameras are destroyed.
class Cameras {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Cameras(std::unique_ptr<Backend> backend, StreamTimes times = {});
  ~Cameras();
  Cameras(const Cameras&) = delete;
  Cameras& operator=(const Cameras&) = delete;

  std::string layer_name() const { return backend_->name(); }
  Enumeration enumerate() { return backend_->enumerate(); }

  struct Slot;

  // One request's hold on a device: no other request uses the device until it ends. Ending it
  // leaves the stream running for the next request, unless the stream failed.
  class Turn {
   public:
    Turn(Turn&& other) noexcept;
    Turn& operator=(Turn&&) = delete;
    ~Turn();

    // Starts the stream unless it runs. A failure closes the device when the turn ends.
    void start();
    // The next frame of a settled stream: frames taken within the settle time of the stream's
    // start are dropped. A failure (FrameTimeout at the deadline) closes the device
    // when the turn ends.
    Frame read(Clock::time_point deadline);
    // Closes the device when the turn ends: the stream is not fit to be kept.
    void discard() { discard_ = true; }

   private:
    friend class Cameras;
    Turn(Cameras& owner, Slot& slot) : owner_(&owner), slot_(&slot) {}
    Cameras* owner_;
    Slot* slot_;  // none once moved from
    bool discard_ = false;
  };

  // Waits for the device's turn, which comes in the order turns were asked for. A stream kept
  // from an earlier turn for the same device and request is used as it is; any other is closed
  // and the device opened afresh. Throws CameraError from the backend.
  Turn take(std::uint32_t index, const FormatRequest& request);

  // Closes the device's stream, waiting for its turn.
  void close(std::uint32_t index);
  void close_all();

 private:
  void close_idle_streams();
  void wake_closer();

  std::unique_ptr<Backend> backend_;
  StreamTimes times_;
  // Devices share a small fixed set of slots by index: bounded whatever indexes pages send. Two
  // devices in one slot take turns, each closing the other's stream.
  std::array<std::unique_ptr<Slot>, 16> slots_;

  // The closer of idle streams, started with the first stream.
  std::mutex closer_mutex_;
  std::condition_variable closer_wake_;
  bool closer_woken_ = false;
  bool stopping_ = false;
  std::thread closer_;
};

// The backend of this platform (chosen by the build: V4L2 on Linux).
std::unique_ptr<Backend> make_platform_backend();

// The scripted fake when automation is on ("1") and a script is named, else the platform's.
std::unique_ptr<Backend> backend_for(const char* automation, const char* fake_script);

// The process's cameras, the backend picked from PLEXADROME_AUTOMATION and
// PLEXADROME_FAKE_CAMERA on first use.
Cameras& process_cameras();

}  // namespace camera
