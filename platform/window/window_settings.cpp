/*
 * Supplies the rule that checks a window scale's text and stores the number in Settings.
 */
#include "platform/window/window_settings.hpp"

namespace tarvell {

namespace {

bool parse_window_scale(const std::string& value, Settings& settings, std::string&)
{
    int scale = 0;
    for (const char c : value) {
        // Testing scale before each further digit keeps long numbers from overflowing: 16 can
        // still become 169, then the loop refuses more.
        if (c < '0' || c > '9' || scale > MAX_WINDOW_SCALE)
            return false;
        scale = scale * 10 + (c - '0');
    }
    // An empty value leaves 0 and is refused here.
    if (scale < 1 || scale > MAX_WINDOW_SCALE)
        return false;
    settings.window_scale = scale;
    return true;
}

constexpr SettingRule RULES[] = {{"TARVELL_WINDOW_SCALE", "1 to 16", parse_window_scale}};

} // namespace

HostSettingRules window_settings()
{
    return HostSettingRules{RULES};
}

} // namespace tarvell
