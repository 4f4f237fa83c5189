#include "camera/cameras.hpp"

#include <cstdlib>
#include <string_view>

#include "camera/fake/fake_camera.hpp"

namespace camera {

Cameras::Session Cameras::open(std::uint32_t index) {
  std::unique_lock turn(turns_[index % turns_.size()]);
  auto device = backend_->open(index);
  return Session(std::move(turn), std::move(device));
}

std::unique_ptr<Backend> backend_for(const char* automation, const char* fake_script) {
  if (automation && std::string_view(automation) == "1" && fake_script && *fake_script) {
    return std::make_unique<fake::FakeBackend>(fake_script);
  }
  return make_platform_backend();
}

Cameras& process_cameras() {
  static Cameras cameras(backend_for(std::getenv("PLEXADROME_AUTOMATION"), std::getenv("PLEXADROME_FAKE_CAMERA")));
  return cameras;
}

}  // namespace camera
