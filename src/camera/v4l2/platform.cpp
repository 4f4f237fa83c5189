// The platform backend of a Linux build.
#include "camera/cameras.hpp"
#include "camera/v4l2/v4l2_backend.hpp"

namespace camera {

std::unique_ptr<Backend> make_platform_backend() { return v4l2::make_backend(v4l2::system_calls()); }

}  // namespace camera
