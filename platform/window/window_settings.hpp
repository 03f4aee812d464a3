#pragma once
// The window host's own setting, as its entry in the host table gives it:
//   TARVELL_WINDOW_SCALE  1 to 16, or unset to fit the desktop

#include "platform/settings.hpp"

namespace tarvell {

HostSettingRules window_settings();

} // namespace tarvell
