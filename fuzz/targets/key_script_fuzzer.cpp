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
//     language cannot express;
//   - every key of the table below, written out by hand, gives exactly its
//     key code and shift state: alone (checked once, as nothing else
//     changes it), and put into the script where the input chooses, in
//     front, at its end and at one point inside (there, when both parts
//     are accepted on their own, the script gives the first part's
//     actions, that key, then the second part's; the locks the first part
//     toggled are toggled back before the key).

#include "fuzz/support/fuzz_check.hpp"
#include "platform/headless/key_script.hpp"
#include "platform/pc_keyboard.hpp"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace tarvell;

namespace {

constexpr std::size_t MAX_SCRIPT_BYTES = 4096;
constexpr std::string_view ERROR_START = "key script: ";
constexpr std::string_view POSITION_WORDS = " at character ";

constexpr std::uint8_t NUM = SHIFT_NUM_LOCK;
constexpr std::uint8_t SHIFT = SHIFT_NUM_LOCK | SHIFT_LEFT;
constexpr std::uint8_t CTRL = SHIFT_NUM_LOCK | SHIFT_CTRL;
constexpr std::uint8_t ALT = SHIFT_NUM_LOCK | SHIFT_ALT;

// A piece of script for one key, and the key code and shift state it
// stands for with the locks as they start (Num Lock on, Caps Lock off).
struct KnownKey {
    std::string_view text;
    KeyCode code;
    std::uint8_t shift_state;
};

// clang-format off
constexpr KnownKey KNOWN_KEYS[] = {
    {"a", 0x1E61, NUM}, {"A", 0x1E41, SHIFT}, {"1", 0x0231, NUM}, {"!", 0x0221, SHIFT}, {" ", 0x3920, NUM},
    {"/", 0x352F, NUM}, {"{{", 0x1A7B, SHIFT}, {"}}", 0x1B7D, SHIFT}, {"{}}", 0x1B7D, SHIFT}, {"{a}", 0x1E61, NUM},
    {"{A}", 0x1E41, SHIFT},
    {"{Up}", 0x4800, NUM}, {"{Down}", 0x5000, NUM}, {"{Left}", 0x4B00, NUM}, {"{Right}", 0x4D00, NUM},
    {"{Enter}", 0x1C0D, NUM}, {"{Esc}", 0x011B, NUM}, {"{Space}", 0x3920, NUM}, {"{Tab}", 0x0F09, NUM},
    {"{Backspace}", 0x0E08, NUM}, {"{Home}", 0x4700, NUM}, {"{End}", 0x4F00, NUM}, {"{PgUp}", 0x4900, NUM},
    {"{PgDn}", 0x5100, NUM}, {"{Ins}", 0x5200, NUM}, {"{Del}", 0x5300, NUM},
    {"{F1}", 0x3B00, NUM}, {"{F2}", 0x3C00, NUM}, {"{F3}", 0x3D00, NUM}, {"{F4}", 0x3E00, NUM}, {"{F5}", 0x3F00, NUM},
    {"{F6}", 0x4000, NUM}, {"{F7}", 0x4100, NUM}, {"{F8}", 0x4200, NUM}, {"{F9}", 0x4300, NUM}, {"{F10}", 0x4400, NUM},
    {"{KP0}", 0x5230, NUM}, {"{KP1}", 0x4F31, NUM}, {"{KP2}", 0x5032, NUM}, {"{KP3}", 0x5133, NUM},
    {"{KP4}", 0x4B34, NUM}, {"{KP5}", 0x4C35, NUM}, {"{KP6}", 0x4D36, NUM}, {"{KP7}", 0x4737, NUM},
    {"{KP8}", 0x4838, NUM}, {"{KP9}", 0x4939, NUM}, {"{KP.}", 0x532E, NUM}, {"{KP*}", 0x372A, NUM},
    {"{KP-}", 0x4A2D, NUM}, {"{KP+}", 0x4E2B, NUM},
    {"{CtrlBreak}", 0x0000, CTRL},
    {"{Shift+Right}", 0x4D00, SHIFT}, {"{Ctrl+Right}", 0x7400, CTRL}, {"{Ctrl+Left}", 0x7300, CTRL},
    {"{Shift+F1}", 0x5400, SHIFT}, {"{Shift+a}", 0x1E41, SHIFT}, {"{Ctrl+x}", 0x2D18, CTRL}, {"{Alt+x}", 0x2D00, ALT},
    {"{key:4D00}", 0x4D00, NUM}, {"{key:1c0d}", 0x1C0D, NUM}, {"{key:0}", 0x0000, NUM},
};
// clang-format on
constexpr std::size_t KNOWN_COUNT = sizeof KNOWN_KEYS / sizeof KNOWN_KEYS[0];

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

std::string hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

bool is_known(const KeyScriptAction& action, const KnownKey& known)
{
    return action.kind == KeyScriptAction::Kind::KEY && action.key.code == known.code &&
           action.key.shift_state == known.shift_state;
}

// What toggles the locks back to how they start after text (accepted on
// its own): a raw key after it carries the locks in its shift state.
std::string locks_back(const std::string& text)
{
    const Parsed probe = parse(text + "{key:0}");
    FUZZ_CHECK(probe.ok && !probe.actions.empty(), "a raw key after an accepted script was refused");
    const std::uint8_t locks = probe.actions.back().key.shift_state;
    return std::string((locks & SHIFT_NUM_LOCK) ? "" : "{NumLock}") + ((locks & SHIFT_CAPS_LOCK) ? "{CapsLock}" : "");
}

// The known key between the script's first split bytes and the rest.
void check_known_inside(const std::string& script, std::size_t split, const KnownKey& known)
{
    const std::string first = script.substr(0, split);
    const std::string rest = script.substr(split);
    const Parsed before = parse(first);
    const Parsed after = parse(rest);
    if (!before.ok || !after.ok)
        return;
    const Parsed whole = parse(first + locks_back(first) + std::string(known.text) + rest);
    const std::string where =
        std::string(known.text) + " after " + std::to_string(split) + " of " + std::to_string(script.size()) + " bytes";
    FUZZ_CHECK(whole.ok, where + " was refused: " + whole.error);
    FUZZ_CHECK(whole.actions.size() == before.actions.size() + 1 + after.actions.size(),
               where + " gave " + std::to_string(whole.actions.size()) + " actions, not " +
                   std::to_string(before.actions.size()) + " + 1 + " + std::to_string(after.actions.size()));
    const KeyScriptAction& key = whole.actions[before.actions.size()];
    FUZZ_CHECK(is_known(key, known), where + " gave key " + hex(key.key.code) + " shift " + hex(key.key.shift_state) +
                                         ", not " + hex(known.code) + " shift " + hex(known.shift_state));
    std::vector<KeyScriptAction> head(whole.actions.begin(),
                                      whole.actions.begin() + static_cast<std::ptrdiff_t>(before.actions.size()));
    FUZZ_CHECK(same_actions(head, 0, before.actions), where + " changed the actions before it");
    FUZZ_CHECK(same_actions(whole.actions, before.actions.size() + 1, after.actions),
               where + " changed the actions after it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > MAX_SCRIPT_BYTES)
        return 0;
    const std::string script(reinterpret_cast<const char*>(data), size);
    const Parsed parsed = parse(script);

    // Alone, once: the parse depends on nothing else.
    static bool checked_alone = false;
    for (const KnownKey& known : checked_alone ? std::span<const KnownKey>() : std::span(KNOWN_KEYS)) {
        const Parsed alone = parse(known.text);
        FUZZ_CHECK(alone.ok && alone.actions.size() == 1 && is_known(alone.actions[0], known),
                   std::string(known.text) + " alone was refused or gave other keys: " +
                       (alone.actions.empty()
                            ? alone.error
                            : hex(alone.actions[0].key.code) + " shift " + hex(alone.actions[0].key.shift_state)));
    }
    checked_alone = true;
    // Where the known keys go, and which: chosen by the input.
    std::size_t choice = size;
    for (std::size_t i = 0; i < size && i < 8; ++i)
        choice = choice * 131 + data[i];
    check_known_inside(script, 0, KNOWN_KEYS[choice % KNOWN_COUNT]);
    check_known_inside(script, size, KNOWN_KEYS[(choice / KNOWN_COUNT) % KNOWN_COUNT]);
    if (size > 1)
        check_known_inside(script, 1 + (choice >> 16) % (size - 1), KNOWN_KEYS[(choice >> 8) % KNOWN_COUNT]);

    if (!parsed.ok) {
        FUZZ_CHECK(parsed.actions.empty(), "a refused script left actions");
        FUZZ_CHECK(parsed.error.starts_with(ERROR_START), "refusal without its prefix: " + parsed.error);
        const std::size_t position = error_position(parsed.error);
        FUZZ_CHECK(position >= 1 && position <= script.size(),
                   "refusal outside the script (" + std::to_string(script.size()) + " bytes): " + parsed.error);
    } else {
        for (const KeyScriptAction& action : parsed.actions) {
            if (action.kind == KeyScriptAction::Kind::MOUSE) {
                FUZZ_CHECK(action.mouse.x >= 0 && action.mouse.x < 640 && action.mouse.y >= 0 && action.mouse.y < 200 &&
                               action.mouse.buttons <= 7,
                           "mouse event beyond the screen or its buttons");
            } else if (action.kind != KeyScriptAction::Kind::KEY) {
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
