/*
 * Matches a setting's text against a fixed word table to pick how pixels are shown, and offers
 * that parser to the host as a rule.
 */
#include "platform/terminal/terminal_settings.hpp"

namespace tarvell {

namespace {

struct GraphicsWord {
    const char* text;
    TerminalGraphicsChoice choice;
};

constexpr GraphicsWord WORDS[] = {{"auto", TerminalGraphicsChoice::AUTO},
                                  {"braille", TerminalGraphicsChoice::BRAILLE},
                                  {"sixel", TerminalGraphicsChoice::SIXEL},
                                  {"kitty", TerminalGraphicsChoice::KITTY}};

// The match is exact: "Sixel" or an empty value returns false and leaves settings unchanged.
bool parse_terminal_graphics(const std::string& value, Settings& settings, std::string&)
{
    for (const GraphicsWord& word : WORDS) {
        if (value == word.text) {
            settings.terminal_graphics = word.choice;
            return true;
        }
    }
    return false;
}

constexpr SettingRule RULES[] = {
    {"TARVELL_TERMINAL_GRAPHICS", "auto, braille, sixel or kitty", parse_terminal_graphics}};

} // namespace

HostSettingRules terminal_settings()
{
    // RULES has static storage, so it stays valid after the return.
    return HostSettingRules{RULES};
}

} // namespace tarvell
