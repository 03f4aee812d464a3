#pragma once
// The settings of the graphics programs' hosts, read from the environment
// once, when the host is chosen (host_selection.hpp), and checked all
// together: a value that is set and wrong is an error that names the
// setting and quotes the value (escaped_text.hpp), whichever host is then
// chosen, so that a typo never falls back to a default unseen. The hosts
// take the parsed values from HostRequest::settings.
//
//   TARVELL_DISPLAY            a host's name, or unset to choose by itself
//   TARVELL_ASPECT             4:3 (the default) or square
//   TARVELL_WINDOW_SCALE       1 to 16, or unset to fit the desktop
//   TARVELL_TERMINAL_GRAPHICS  auto (the default), braille, sixel or kitty
//   TARVELL_KEYS               a key script (platform/headless/key_script.hpp)
//   TARVELL_KEYS_FILE          a file that holds one (not both)
//   TARVELL_SCREENSHOT         a file for the headless host's last screen
//   TARVELL_SCREEN_TEXT        a file for the words of that screen
// An empty value counts as unset.

#include <cstdint>
#include <span>
#include <string>

namespace tarvell {

enum class PixelAspect : std::uint8_t { MONITOR_4_3, SQUARE };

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

// Reads and checks every setting; display_names are the values
// TARVELL_DISPLAY may take. Returns false, with a one-line message in
// error, at the first setting that is set and wrong.
bool read_settings(std::span<const char* const> display_names, Settings& settings, std::string& error);

} // namespace tarvell
