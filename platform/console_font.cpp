// Placeholder until the console font is drawn: every glyph blank.
#include "console_font.hpp"

namespace tarvell {

const std::array<std::array<std::uint8_t, 8>, 256> CONSOLE_FONT = {};

} // namespace tarvell
