#pragma once
// The settings of the graphics programs' hosts, read from the environment
// once, when the host is chosen (selection/host_selection.hpp), and checked
// all together: a value that is set and wrong is an error that names the
// setting and quotes the value (escaped_text.hpp), whichever host is then
// chosen, so that a typo never falls back to a default unseen. The hosts
// take the parsed values from HostRequest::settings.
//
// Two settings are every host's:
//   TARVELL_DISPLAY            a host's name, or unset to choose by itself
//   TARVELL_ASPECT             4:3 (the default; also crt) or square
// and each host brings the rules of its own with its entry in the host
// table (selection/host_table.hpp), which parse them into the fields below:
// the window TARVELL_WINDOW_SCALE, the terminal TARVELL_TERMINAL_GRAPHICS,
// the headless host TARVELL_KEYS, TARVELL_KEYS_FILE, TARVELL_SCREENSHOT and
// TARVELL_SCREEN_TEXT.
// An empty value counts as unset.

#include "platform/machine/pixel_shape.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace tarvell {

enum class TerminalGraphicsChoice : std::uint8_t { AUTO, BRAILLE, SIXEL, KITTY };

inline constexpr int MAX_WINDOW_SCALE = 16;

struct Settings {
    std::string display; // "" to choose
    PixelAspect aspect = PixelAspect::MONITOR_4_3;
    int window_scale = 0; // 0: fit the desktop
    TerminalGraphicsChoice terminal_graphics = TerminalGraphicsChoice::AUTO;
    std::string key_script;      // TARVELL_KEYS, or the text of TARVELL_KEYS_FILE
    std::string key_script_file; // TARVELL_KEYS_FILE, "" when unset
    std::string screenshot;      // "" when unset
    std::string screen_text;     // "" when unset
};

// One setting of a host: its name, the values it accepts as the message
// says them, and how its value is taken into the settings. parse returns
// false for a value it does not accept, with a further reason in detail
// when it has one.
struct SettingRule {
    const char* name;
    const char* accepted;
    bool (*parse)(const std::string& value, Settings& settings, std::string& detail);
};

// The settings a host reads: its rules, and a check of them taken together
// made before any is read (the message when they disagree, or "").
struct HostSettingRules {
    std::span<const SettingRule> rules;
    std::string (*disagreement)() = nullptr;
};

// Reads and checks every setting; display_names are the values
// TARVELL_DISPLAY may take, hosts the settings of the hosts there are, in
// the order they are checked: each one's disagreement first, then
// TARVELL_ASPECT, then each one's rules. Returns false, with a one-line
// message in error, at the first setting that is set and wrong.
bool read_settings(std::span<const char* const> display_names, std::span<const HostSettingRules> hosts,
                   Settings& settings, std::string& error);

} // namespace tarvell
