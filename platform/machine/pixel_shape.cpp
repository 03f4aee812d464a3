/*
 * Matches the whole word exactly, case included, to choose the aspect.
 */
#include "platform/machine/pixel_shape.hpp"

namespace tarvell {

std::int16_t parse_pixel_aspect(std::string_view text, PixelAspect& aspect)
{
    if (text == "4:3" || text == "crt") {
        aspect = PixelAspect::MONITOR_4_3;
        return 1;
    }
    if (text == "square") {
        aspect = PixelAspect::SQUARE;
        return 1;
    }
    // aspect is left untouched, so a caller's default survives.
    return 0;
}

} // namespace tarvell
