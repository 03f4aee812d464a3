#include "platform/settings.hpp"

#include "platform/environment.hpp"
#include "platform/escaped_text.hpp"
#include "platform/headless/key_script.hpp"

#include <cstring>
#include <vector>

namespace tarvell {

namespace {

// Longest piece of a setting's value quoted in a message.
constexpr std::size_t QUOTED_VALUE_MAX_BYTES = 40;

// One setting: its name, the values it accepts as the message says them,
// and how its value is taken into the settings. parse returns false for a
// value it does not accept, with a further reason in detail when it has one.
struct SettingRule {
    const char* name;
    const char* accepted;
    bool (*parse)(const std::string& value, Settings& settings, std::string& detail);
};

template <typename Value>
struct Word {
    const char* text;
    Value value;
};

template <typename Value, std::size_t N>
bool parse_word(const std::string& value, const Word<Value> (&words)[N], Value& out)
{
    for (const Word<Value>& word : words) {
        if (value == word.text) {
            out = word.value;
            return true;
        }
    }
    return false;
}

constexpr Word<PixelAspect> ASPECTS[] = {{"4:3", PixelAspect::MONITOR_4_3}, {"square", PixelAspect::SQUARE}};

constexpr Word<TerminalGraphicsChoice> TERMINAL_GRAPHICS[] = {{"auto", TerminalGraphicsChoice::AUTO},
                                                              {"braille", TerminalGraphicsChoice::BRAILLE},
                                                              {"sixel", TerminalGraphicsChoice::SIXEL},
                                                              {"kitty", TerminalGraphicsChoice::KITTY}};

bool parse_aspect(const std::string& value, Settings& settings, std::string&)
{
    return parse_word(value, ASPECTS, settings.aspect);
}

bool parse_window_scale(const std::string& value, Settings& settings, std::string&)
{
    int scale = 0;
    for (const char c : value) {
        if (c < '0' || c > '9' || scale > MAX_WINDOW_SCALE)
            return false;
        scale = scale * 10 + (c - '0');
    }
    if (scale < 1 || scale > MAX_WINDOW_SCALE)
        return false;
    settings.window_scale = scale;
    return true;
}

bool parse_terminal_graphics(const std::string& value, Settings& settings, std::string&)
{
    return parse_word(value, TERMINAL_GRAPHICS, settings.terminal_graphics);
}

// The reason of a malformed script without the parser's own "key script: ".
std::string script_fault(std::string error)
{
    constexpr std::string_view PREFIX = "key script: ";
    return error.starts_with(PREFIX) ? error.substr(PREFIX.size()) : error;
}

bool parse_keys(const std::string& value, Settings& settings, std::string& detail)
{
    std::vector<KeyScriptAction> actions;
    if (!parse_key_script(value, actions, detail)) {
        detail = script_fault(detail);
        return false;
    }
    settings.key_script = value;
    return true;
}

bool parse_keys_file(const std::string& value, Settings& settings, std::string& detail)
{
    std::string script;
    if (!read_key_script_file(value.c_str(), script, detail))
        return false;
    std::vector<KeyScriptAction> actions;
    if (!parse_key_script(script, actions, detail)) {
        detail = script_fault(detail);
        return false;
    }
    settings.key_script = std::move(script);
    settings.key_script_file = value;
    return true;
}

bool parse_screenshot(const std::string& value, Settings& settings, std::string&)
{
    settings.screenshot = value;
    return true;
}

bool parse_screen_text(const std::string& value, Settings& settings, std::string&)
{
    settings.screen_text = value;
    return true;
}

// TARVELL_DISPLAY is checked apart, against the hosts the build has.
constexpr SettingRule RULES[] = {
    {"TARVELL_ASPECT", "4:3 or square", parse_aspect},
    {"TARVELL_WINDOW_SCALE", "1 to 16", parse_window_scale},
    {"TARVELL_TERMINAL_GRAPHICS", "auto, braille, sixel or kitty", parse_terminal_graphics},
    {"TARVELL_KEYS", "a key script", parse_keys},
    {"TARVELL_KEYS_FILE", "a readable key script file", parse_keys_file},
    {"TARVELL_SCREENSHOT", "a file name", parse_screenshot},
    {"TARVELL_SCREEN_TEXT", "a file name", parse_screen_text},
};

// "headless, window or terminal".
std::string names_of(std::span<const char* const> names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

std::string refusal(const char* name, const std::string& accepted, const std::string& value)
{
    return std::string(name) + " must be " + accepted + ", not " + quoted_text(value, QUOTED_VALUE_MAX_BYTES);
}

} // namespace

bool read_settings(std::span<const char* const> display_names, Settings& settings, std::string& error)
{
    Settings read;
    read.display = environment("TARVELL_DISPLAY");
    if (!read.display.empty()) {
        bool known = false;
        for (const char* name : display_names)
            known = known || read.display == name;
        if (!known) {
            error = refusal("TARVELL_DISPLAY", names_of(display_names), read.display);
            return false;
        }
    }
    if (!environment("TARVELL_KEYS").empty() && !environment("TARVELL_KEYS_FILE").empty()) {
        error = "set TARVELL_KEYS or TARVELL_KEYS_FILE, not both";
        return false;
    }
    for (const SettingRule& rule : RULES) {
        const std::string value = environment(rule.name);
        if (value.empty())
            continue;
        std::string detail;
        if (!rule.parse(value, read, detail)) {
            error = refusal(rule.name, rule.accepted, value);
            if (!detail.empty())
                error += ": " + escaped_text(detail);
            return false;
        }
    }
    settings = std::move(read);
    return true;
}

} // namespace tarvell
