#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "camera/camera.hpp"

namespace camera {

// The pixel formats frames can be converted from (see convert.hpp): what every picture is
// asked for in.
const FormatRequest& rgb_frame_formats();

// What opening answers when no offer is in a requested pixel format.
inline constexpr const char* kNoUsableFormatText = "the camera offers no format that can be converted to RGB";

// The offer a camera is opened with: the highest frame rate among the offers in a requested
// pixel format, then the largest size (width first, then height), then the one listed later.
// nullopt when no offer is in a requested format. Taking the top rate among those offers only
// means a camera whose fastest mode is grey or compressed another way still opens at its best
// usable mode.
std::optional<std::size_t> choose_format(const std::vector<Format>& offers,
                                         const FormatRequest& request = rgb_frame_formats());

}  // namespace camera
