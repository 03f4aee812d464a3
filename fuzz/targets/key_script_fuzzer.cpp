// Key scripts: parse_key_script on any text.
//
// Checked on every input:
//   - a refused script leaves no actions and a message "key script: ...
//     at character N" with N inside the script;
//   - a key "{" typed in front ("{{") or a line end in front changes
//     nothing but that: the same actions after one "{" key, the same
//     refusal two (or one) characters later;
//   - an accepted script followed by "{Enter}" gives the same actions and
//     one Enter key more;
//   - every shot names a file, and no key carries a modifier bit the
//     language cannot express.

#include "fuzz/support/fuzz_check.hpp"
#include "platform/headless/key_script.hpp"
#include "platform/pc_keyboard.hpp"

#include <string>
#include <string_view>
#include <vector>

using namespace tarvell;

namespace {

constexpr std::size_t MAX_SCRIPT_BYTES = 4096;
constexpr std::string_view ERROR_START = "key script: ";
constexpr std::string_view POSITION_WORDS = " at character ";

struct Parsed {
    bool ok = false;
    std::vector<KeyScriptAction> actions;
    std::string error;
};

Parsed parse(std::string_view script)
{
    Parsed parsed;
    parsed.ok = parse_key_script(script, parsed.actions, parsed.error);
    return parsed;
}

// The N of "... at character N", or 0 when the message has no such end.
std::size_t error_position(const std::string& error)
{
    const std::size_t at = error.rfind(POSITION_WORDS);
    if (at == std::string::npos)
        return 0;
    const std::string digits = error.substr(at + POSITION_WORDS.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
        return 0;
    return std::stoul(digits);
}

bool same_action(const KeyScriptAction& a, const KeyScriptAction& b)
{
    return a.kind == b.kind && a.key.code == b.key.code && a.key.shift_state == b.key.shift_state &&
           a.shot_file == b.shot_file;
}

bool same_actions(const std::vector<KeyScriptAction>& a, std::size_t a_from, const std::vector<KeyScriptAction>& b)
{
    if (a.size() - a_from != b.size())
        return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (!same_action(a[a_from + i], b[i]))
            return false;
    return true;
}

// The same refusal, its position moved by shift characters.
std::string moved_error(const std::string& error, std::size_t shift)
{
    const std::size_t at = error.rfind(POSITION_WORDS);
    return error.substr(0, at + POSITION_WORDS.size()) + std::to_string(error_position(error) + shift);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > MAX_SCRIPT_BYTES)
        return 0;
    const std::string script(reinterpret_cast<const char*>(data), size);
    const Parsed parsed = parse(script);

    if (!parsed.ok) {
        FUZZ_CHECK(parsed.actions.empty(), "a refused script left actions");
        FUZZ_CHECK(parsed.error.starts_with(ERROR_START), "refusal without its prefix: " + parsed.error);
        const std::size_t position = error_position(parsed.error);
        FUZZ_CHECK(position >= 1 && position <= script.size(),
                   "refusal outside the script (" + std::to_string(script.size()) + " bytes): " + parsed.error);
    } else {
        for (const KeyScriptAction& action : parsed.actions) {
            if (action.kind != KeyScriptAction::Kind::KEY) {
                FUZZ_CHECK(!action.shot_file.empty() && action.shot_file.find('}') == std::string::npos,
                           "shot file name \"" + action.shot_file + "\"");
            } else {
                FUZZ_CHECK((action.key.shift_state & (SHIFT_SCROLL_LOCK | SHIFT_INSERT)) == 0,
                           "key with shift state " + std::to_string(action.key.shift_state));
            }
        }
        const Parsed with_enter = parse(script + "{Enter}");
        FUZZ_CHECK(with_enter.ok, "{Enter} after an accepted script was refused: " + with_enter.error);
        FUZZ_CHECK(with_enter.actions.size() == parsed.actions.size() + 1, "{Enter} did not add one action");
        std::vector<KeyScriptAction> before_enter(with_enter.actions.begin(), with_enter.actions.end() - 1);
        FUZZ_CHECK(same_actions(before_enter, 0, parsed.actions), "{Enter} changed the actions before it");
        const KeyScriptAction& enter = with_enter.actions.back();
        FUZZ_CHECK(enter.kind == KeyScriptAction::Kind::KEY && enter.key.code == 0x1C0D,
                   "{Enter} gave key " + std::to_string(enter.key.code));
    }

    // What comes in front only moves the rest.
    struct Prefix {
        const char* text;
        std::size_t keys;
    };
    for (const Prefix prefix : {Prefix{"{{", 1}, Prefix{"\n", 0}}) {
        const std::string prefix_text = prefix.text;
        const Parsed prefixed = parse(prefix_text + script);
        FUZZ_CHECK(prefixed.ok == parsed.ok, "a prefix changed whether the script is accepted");
        if (parsed.ok) {
            FUZZ_CHECK(same_actions(prefixed.actions, prefix.keys, parsed.actions),
                       "a prefix changed the actions after it");
        } else {
            FUZZ_CHECK(prefixed.error == moved_error(parsed.error, prefix_text.size()),
                       "a prefix changed the refusal: " + parsed.error + " / " + prefixed.error);
        }
    }
    return 0;
}
