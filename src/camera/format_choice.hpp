#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "camera/camera.hpp"

namespace camera {

// The pixel formats frames can be converted from (see convert.hpp).
bool is_convertible(PixelFormat pixel);

// What opening answers when no offer is convertible.
inline constexpr const char* no_usable_format_text = "the camera offers no format that can be converted to RGB";

// The offer a camera is opened with: the highest frame rate among the convertible offers, then
// the largest size (width first, then height), then the one listed later. nullopt when no
// offer is convertible. Taking the top rate among convertible offers only means a camera whose
// fastest mode is grey or compressed another way still opens at its best usable mode.
std::optional<std::size_t> choose_format(const std::vector<Format>& offers);

}  // namespace camera
