#pragma once
// The terminal host's own setting, as its entry in the host table gives it:
//   TARVELL_TERMINAL_GRAPHICS  auto (the default), braille, sixel or kitty

#include "platform/settings.hpp"

namespace tarvell {

HostSettingRules terminal_settings();

} // namespace tarvell
