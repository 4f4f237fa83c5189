#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "camera/camera.hpp"

namespace camera {

// The cameras of the process: one backend, and a device used by one request at a time. A
// second request for a device waits for the first to close it, so a photo taken during the
// preview's poll waits its turn instead of finding the camera busy.
class Cameras {
 public:
  explicit Cameras(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

  std::vector<DeviceInfo> enumerate() { return backend_->enumerate(); }

  // An opened device that holds its turn until it is destroyed (the device is closed first).
  class Session {
   public:
    Device& device() { return *device_; }
    Device* operator->() { return device_.get(); }

   private:
    friend class Cameras;
    Session(std::unique_lock<std::mutex> turn, std::unique_ptr<Device> device)
        : turn_(std::move(turn)), device_(std::move(device)) {}
    std::unique_lock<std::mutex> turn_;  // declared first: released after the device closes
    std::unique_ptr<Device> device_;
  };

  // Waits for the device's turn, then opens it; throws CameraError from the backend.
  Session open(std::uint32_t index);

 private:
  std::unique_ptr<Backend> backend_;
  // Devices share a small fixed set of turns by index: bounded whatever indexes pages send.
  std::array<std::mutex, 16> turns_;
};

// The backend of this platform (chosen by the build: V4L2 on Linux).
std::unique_ptr<Backend> make_platform_backend();

// The scripted fake when automation is on ("1") and a script is named, else the platform's.
std::unique_ptr<Backend> backend_for(const char* automation, const char* fake_script);

// The process's cameras, the backend picked from PLEXADROME_AUTOMATION and
// PLEXADROME_FAKE_CAMERA on first use.
Cameras& process_cameras();

}  // namespace camera
