#pragma once
// The headless host's own settings, as its entry in the host table gives
// them, each key script checked by the key script parser when it is read:
//   TARVELL_KEYS        a key script (key_script.hpp)
//   TARVELL_KEYS_FILE   a file that holds one (not both)
//   TARVELL_SCREENSHOT  a file for the last screen

#include "platform/settings.hpp"

namespace tarvell {

HostSettingRules headless_settings();

} // namespace tarvell
