#pragma once
#include <cstdint>
#include <memory>

#include "camera/camera.hpp"
#include "camera/v4l2/sys.hpp"

namespace camera::v4l2 {

// Cameras are the /dev/videoN nodes that can capture video by streaming (metadata nodes and
// others are skipped), in node-number order, named by their card name; the enumeration names
// the nodes it could not open. A device is opened with choose_format over every size and rate
// it lists (a stepwise range by the usual sizes in it, a driver that lists no sizes by its
// current format), streams through mmap buffers, and hands out the newest frame with the row
// padding removed.
std::unique_ptr<Backend> make_backend(std::shared_ptr<Sys> sys);

// The V4L2 pixel code of a format, or 0; and back.
std::uint32_t fourcc_of(PixelFormat pixel);
PixelFormat pixel_of(std::uint32_t fourcc);

}  // namespace camera::v4l2
