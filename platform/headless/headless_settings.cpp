/*
 * Checks the headless host's environment settings and stores them in Settings. A rule table ties
 * each variable to the function that takes its value. Both key script variables end in the same
 * field, key_script, as script text that has already parsed without error. The check for both
 * being set stands outside the table, because a rule's function sees one value.
 */
#include "platform/headless/headless_settings.hpp"

#include "platform/environment.hpp"
#include "platform/headless/key_script.hpp"

#include <string_view>
#include <vector>

namespace tarvell {

namespace {

// The reason of a malformed script without the parser's own "key script: ".
std::string script_fault(std::string error)
{
    // "key script: empty key name at character 1" becomes "empty key name at character 1"; other
    // text passes unchanged.
    constexpr std::string_view PREFIX = "key script: ";
    return error.starts_with(PREFIX) ? error.substr(PREFIX.size()) : error;
}

bool parse_keys(const std::string& value, Settings& settings, std::string& detail)
{
    // The actions are thrown away: parsing here is a check, and settings keeps the text itself.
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
    // Settings is untouched until the file has been both read and parsed.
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

std::string keys_twice()
{
    if (!environment("TARVELL_KEYS").empty() && !environment("TARVELL_KEYS_FILE").empty())
        return "set TARVELL_KEYS or TARVELL_KEYS_FILE, not both";
    return {};
}

constexpr SettingRule RULES[] = {
    {"TARVELL_KEYS", "a key script", parse_keys},
    {"TARVELL_KEYS_FILE", "a readable key script file", parse_keys_file},
    {"TARVELL_SCREENSHOT", "a file name", parse_screenshot},
    {"TARVELL_SCREEN_TEXT", "a file name", parse_screen_text},
};

} // namespace

HostSettingRules headless_settings()
{
    return HostSettingRules{RULES, keys_twice};
}

} // namespace tarvell
