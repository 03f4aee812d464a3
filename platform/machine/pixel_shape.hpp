#pragma once
// The shape of the screen's pixels where it is shown: as on the old 4:3
// monitor (monitor_shape.hpp) or square. One spelling everywhere it is
// asked for (the window's TARVELL_ASPECT, courseview's --aspect): "4:3" or
// its other name "crt", and "square".

#include <cstdint>
#include <string_view>

namespace tarvell {

enum class PixelAspect : std::uint8_t { MONITOR_4_3, SQUARE };

// The words, as a message names them.
inline constexpr const char* PIXEL_ASPECT_WORDS = "4:3, crt or square";

// 1 with the aspect in aspect when text is one of the words, else 0.
std::int16_t parse_pixel_aspect(std::string_view text, PixelAspect& aspect);

} // namespace tarvell
