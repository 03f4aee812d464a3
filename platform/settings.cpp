/*
 * Reads the settings from the environment and stops at the first wrong one with a message.
 * read_settings checks the display name, then whether any host reports a disagreement, and then
 * passes the aspect rule and the hosts' own rules to read_rule, which calls each rule's parser.
 * Values gather in a local Settings, so the caller's is written only once every check has passed.
 */
#include "platform/settings.hpp"

#include "platform/environment.hpp"
#include "platform/escaped_text.hpp"

namespace tarvell {

namespace {

// Longest piece of a setting's value quoted in a message.
constexpr std::size_t QUOTED_VALUE_MAX_BYTES = 40;

bool parse_aspect(const std::string& value, Settings& settings, std::string&)
{
    return parse_pixel_aspect(value, settings.aspect) == 1;
}

// Every host's own setting; TARVELL_DISPLAY is checked apart, against the
// hosts the build has.
constexpr SettingRule ASPECT_RULE = {"TARVELL_ASPECT", PIXEL_ASPECT_WORDS, parse_aspect};

// "headless, window or terminal".
std::string names_of(std::span<const char* const> names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with " or ", the others with commas: three names give "a, b or
        // c", two give "a or b".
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

// Takes the rule's setting when it is set; false with the message when it
// is wrong.
bool read_rule(const SettingRule& rule, Settings& read, std::string& error)
{
    const std::string value = environment(rule.name);
    // An empty value counts as unset and leaves the field as it was.
    if (value.empty())
        return true;
    std::string detail;
    if (rule.parse(value, read, detail))
        return true;
    error = refusal(rule.name, rule.accepted, value);
    if (!detail.empty())
        error += ": " + escaped_text(detail);
    return false;
}

} // namespace

bool read_settings(std::span<const char* const> display_names, std::span<const HostSettingRules> hosts,
                   Settings& settings, std::string& error)
{
    Settings read;
    read.display = environment("TARVELL_DISPLAY");
    // An empty name is not checked and stays empty.
    if (!read.display.empty()) {
        bool known = false;
        for (const char* name : display_names)
            known = known || read.display == name;
        if (!known) {
            error = refusal("TARVELL_DISPLAY", names_of(display_names), read.display);
            return false;
        }
    }
    // Every host is asked before any rule is read, so a disagreement is reported ahead of a bad
    // value.
    for (const HostSettingRules& host : hosts) {
        if (host.disagreement == nullptr)
            continue;
        error = host.disagreement();
        if (!error.empty())
            return false;
    }
    if (!read_rule(ASPECT_RULE, read, error))
        return false;
    for (const HostSettingRules& host : hosts)
        for (const SettingRule& rule : host.rules)
            if (!read_rule(rule, read, error))
                return false;
    settings = std::move(read);
    return true;
}

} // namespace tarvell
