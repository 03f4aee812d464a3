/*
 * Turns key script text into a list of key, mouse, screenshot and text actions, and reads such a
 * script from a file. A single pass walks the bytes: plain characters go straight to the key
 * encoder, while a brace group is first cut out, stripped of its modifiers and then sorted by its
 * body. The lock state lives in the parser and changes as the script is read, so the order of
 * groups decides the codes of later keys. The first fault stops the pass, and its message travels
 * back through a chain of false returns.
 */
#include "platform/headless/key_script.hpp"

#include "platform/video_memory.hpp"

#include "platform/escaped_text.hpp"
#include "platform/pc_keyboard.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarvell {

namespace {

// The most numbers one mouse group holds: a drag of 32 points.
constexpr int MOUSE_SCRIPT_NUMBERS = 64;

struct Modifier {
    std::string_view prefix;
    std::uint8_t bit;
};

// The "+" belongs to the prefix and case counts, so {Shift} or {shift+a} is not read as a modifier
// and falls through to the key names, where the whole body is looked up.
constexpr std::array<Modifier, 3> MODIFIERS = {{
    {"Shift+", SHIFT_LEFT},
    {"Ctrl+", SHIFT_CTRL},
    {"Alt+", SHIFT_ALT},
}};

// Longest piece of script quoted in a message.
constexpr std::size_t QUOTE_MAX_BYTES = 40;

bool is_letter(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_line_end(char c)
{
    return c == '\r' || c == '\n';
}

// Script text for a message: quoted, cut when long, control characters
// and bytes that are not UTF-8 written as \xNN (see escaped_text.hpp).
std::string quote(std::string_view text)
{
    return quoted_text(text, QUOTE_MAX_BYTES);
}

// Takes one to four hex digits of either case, so the value cannot pass FFFFh. The code is written
// only on success.
bool parse_hex_code(std::string_view digits, KeyCode& code)
{
    if (digits.empty() || digits.size() > 4)
        return false;
    unsigned value = 0;
    for (char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        value = value * 16 + digit;
    }
    code = static_cast<KeyCode>(value);
    return true;
}

// Holds a view of the script and references to the caller's list and message, so these must
// outlive the parser. An object serves for one run, since the position and lock state are not
// reset.
class ScriptParser {
public:
    ScriptParser(std::string_view script, std::vector<KeyScriptAction>& actions, std::string& error)
        : script_(script), actions_(actions), error_(error)
    {
    }

    bool run()
    {
        while (pos_ < script_.size()) {
            const char c = script_[pos_];
            // A doubled brace is tested before a group is opened. "{{Enter}" is therefore the "{"
            // key, the five letters, and then a lone "}" refused at character 8.
            const bool doubled = pos_ + 1 < script_.size() && script_[pos_ + 1] == c;
            if (is_line_end(c)) {
                ++pos_;
            } else if (c == '{' && doubled) {
                if (!type_character('{', 0, pos_))
                    return false;
                pos_ += 2;
            } else if (c == '{') {
                if (!group())
                    return false;
            } else if (c == '}' && doubled) {
                if (!type_character('}', 0, pos_))
                    return false;
                pos_ += 2;
            } else if (c == '}') {
                return fail("lone \"}\" (write }} for the key \"}\")", pos_);
            } else {
                if (!type_character(static_cast<std::uint8_t>(c), 0, pos_))
                    return false;
                ++pos_;
            }
        }
        return true;
    }

private:
    // Takes an offset from 0 and reports it from 1. The result is false in every case, so a caller
    // can report and leave in one return statement.
    bool fail(const std::string& what, std::size_t at)
    {
        error_ = "key script: " + what + " at character " + std::to_string(at + 1);
        return false;
    }

    void push_key(KeyCode code, std::uint8_t shift_state)
    {
        KeyScriptAction action;
        action.kind = KeyScriptAction::Kind::KEY;
        action.key = KeyEntry{code, shift_state};
        actions_.push_back(std::move(action));
    }

    // The key that types character c, with the modifiers held; at is where
    // the character stands in the script.
    bool type_character(std::uint8_t c, std::uint8_t modifiers, std::size_t at)
    {
        const std::uint8_t scan = is_line_end(static_cast<char>(c)) ? 0 : pc_scan_code_for_character(c);
        if (scan == 0) {
            char what[48];
            std::snprintf(what, sizeof what, "no US key types byte 0x%02X", c);
            return fail(what, at);
        }
        const bool caps_lock = (locks_ & SHIFT_CAPS_LOCK) != 0;
        const std::uint8_t base = pc_unshifted_character(c);
        // Capitals need Shift unless Caps Lock is on; shifted symbols always.
        const bool needs_shift = is_letter(c) ? pc_typed_with_shift(c) != caps_lock : pc_typed_with_shift(c);
        const auto shift_state = static_cast<std::uint8_t>(locks_ | modifiers | (needs_shift ? SHIFT_LEFT : 0));
        // Control characters and keys with Ctrl or Alt get their code from the keyboard table
        // functions, not from the plain character. Shift found above stays in the state, so
        // {Ctrl+A} carries left Shift as well, while {Ctrl+a} does not.
        if (c < 0x20 || (shift_state & (SHIFT_CTRL | SHIFT_ALT)) != 0) {
            push_key(pc_character_key_code(base, shift_state), shift_state);
            return true;
        }
        const bool shift = (shift_state & (SHIFT_LEFT | SHIFT_RIGHT)) != 0;
        std::uint8_t typed = base;
        // The character is worked out again from the keys held, because a modifier can change it:
        // {Shift+a} gives "A". For letters Shift and Caps Lock cancel each other; for other keys
        // Caps Lock has no effect.
        if (is_letter(base) ? shift != caps_lock : shift)
            typed = pc_shifted_character(base);
        push_key(make_key(scan, typed), shift_state);
        return true;
    }

    // A brace group, pos_ on its "{"; leaves pos_ after its "}".
    bool group()
    {
        const std::size_t open = pos_;
        std::size_t pos = open + 1;
        std::uint8_t modifiers = 0;
        // Passes over the table repeat until one matches nothing, so modifiers may stand in any
        // order. {Ctrl+Shift+Right} takes Ctrl and then Shift, which is earlier in the table, in
        // the next pass. Naming one twice sets the same bit again.
        for (bool matched = true; matched;) {
            matched = false;
            for (const Modifier& modifier : MODIFIERS) {
                if (script_.substr(pos).starts_with(modifier.prefix)) {
                    modifiers |= modifier.bit;
                    pos += modifier.prefix.size();
                    matched = true;
                }
            }
        }
        const std::size_t body_start = pos;
        if (pos >= script_.size() || is_line_end(script_[pos]))
            return fail("unclosed \"{\"", open);
        // A "}" straight after the modifiers is a key only when a second "}" closes the group, as
        // in {}} or {Shift+}}. This must come before the search for the end, which would take the
        // first "}" as a character.
        if (script_[pos] == '}') {
            if (pos + 1 < script_.size() && script_[pos + 1] == '}') {
                pos_ = pos + 2;
                return type_character('}', modifiers, body_start);
            }
            if (modifiers != 0)
                return fail("missing key after " + quote(script_.substr(open + 1, pos - open - 1)), pos);
            return fail("empty key name", open);
        }
        // The first character is taken as it is, so that {Shift+{} names the
        // "{" key; after it a "{" or a line end means the group was never
        // closed.
        std::size_t end = pos + 1;
        while (end < script_.size() && script_[end] != '}') {
            if (is_line_end(script_[end]) || script_[end] == '{')
                return fail("unclosed \"{\"", open);
            ++end;
        }
        if (end >= script_.size())
            return fail("unclosed \"{\"", open);
        // The body starts after the modifiers, and body_start goes along with it so that messages
        // point into the whole script. The group ends at the first "}" after its first character,
        // so a file name in it can hold no brace or line end.
        const std::string_view body = script_.substr(body_start, end - body_start);
        pos_ = end + 1;
        return group_body(body, modifiers, body_start);
    }

    bool group_body(std::string_view body, std::uint8_t modifiers, std::size_t at)
    {
        // One character is taken as a key before any name is tried, so a one-letter key name could
        // never be reached.
        if (body.size() == 1)
            return type_character(static_cast<std::uint8_t>(body[0]), modifiers, at);
        if (body.starts_with("key:")) {
            KeyCode code = 0;
            if (!parse_hex_code(body.substr(4), code))
                return fail("bad key code " + quote(body.substr(4)) + " (1 to 4 hex digits)", at + 4);
            // Modifiers and locks go into the shift-state byte alone; a raw code stays as written,
            // so {Shift+key:4D00} is still 4D00h.
            push_key(code, static_cast<std::uint8_t>(locks_ | modifiers));
            return true;
        }
        if (body.starts_with("shot:")) {
            if (modifiers != 0)
                return fail("a shot takes no modifier", at);
            if (body.size() == 5)
                return fail("empty shot file name", at + 5);
            // Parsing opens no file; the name is stored for whoever carries out the actions.
            KeyScriptAction action;
            action.kind = KeyScriptAction::Kind::SHOT;
            action.shot_file = std::string(body.substr(5));
            actions_.push_back(std::move(action));
            return true;
        }
        if (body.starts_with("click:") || body.starts_with("drag:") || body.starts_with("mouse:")) {
            if (modifiers != 0)
                return fail("a mouse event takes no modifier", at);
            return mouse_group(body, at);
        }
        if (body.starts_with("text:")) {
            if (modifiers != 0)
                return fail("a text takes no modifier", at);
            if (body.size() == 5)
                return fail("empty text file name", at + 5);
            KeyScriptAction action;
            action.kind = KeyScriptAction::Kind::TEXT;
            action.shot_file = std::string(body.substr(5));
            actions_.push_back(std::move(action));
            return true;
        }
        // A toggle adds no action, so the program sees no key press for it. It shows only in the
        // shift state, and where it applies the code, of the keys that follow.
        if (body == "NumLock" || body == "CapsLock") {
            if (modifiers != 0)
                return fail(quote(body) + " takes no modifier", at);
            locks_ ^= body == "NumLock" ? SHIFT_NUM_LOCK : SHIFT_CAPS_LOCK;
            return true;
        }
        NamedKey key;
        if (!pc_named_key_from_name(body, key))
            return fail("unknown key name " + quote(body), at);
        // Break is pressed with Ctrl held, so the shift-state byte shows it.
        if (key == NamedKey::CTRL_BREAK)
            modifiers |= SHIFT_CTRL;
        const auto shift_state = static_cast<std::uint8_t>(locks_ | modifiers);
        push_key(pc_named_key_code(key, shift_state), shift_state);
        return true;
    }

    void push_mouse(std::int16_t x, std::int16_t y, std::uint8_t buttons)
    {
        KeyScriptAction action;
        action.kind = KeyScriptAction::Kind::MOUSE;
        action.mouse = MouseEvent{x, y, buttons};
        actions_.push_back(std::move(action));
    }

    // {click:X,Y}, {drag:X,Y,X,Y...} and {mouse:X,Y,BUTTONS}, in pixels of
    // the 640 x 200 screen.
    bool mouse_group(std::string_view body, std::size_t at)
    {
        const std::size_t colon = body.find(':');
        const std::string_view kind = body.substr(0, colon);
        // Four digits at most keep each number at 9999 or below, which fits 16 bits. A fifth digit
        // is met where a comma is expected and refused. The count is tested before storing, so a
        // 65th number never reaches the array. With no sign accepted, coordinates cannot be
        // negative.
        std::int16_t numbers[MOUSE_SCRIPT_NUMBERS];
        int count = 0;
        std::size_t pos = colon + 1;
        for (;;) {
            std::size_t end = pos;
            int value = 0;
            while (end < body.size() && body[end] >= '0' && body[end] <= '9' && end - pos < 4)
                value = value * 10 + (body[end++] - '0');
            if (end == pos || count == MOUSE_SCRIPT_NUMBERS)
                return fail("bad " + std::string(kind) + " numbers " + quote(body.substr(colon + 1)), at + colon + 1);
            numbers[count++] = static_cast<std::int16_t>(value);
            if (end == body.size())
                break;
            if (body[end] != ',')
                return fail("bad " + std::string(kind) + " numbers " + quote(body.substr(colon + 1)), at + colon + 1);
            pos = end + 1;
        }
        const bool pairs_ok = kind == "drag" ? count >= 4 && count % 2 == 0 : count == (kind == "mouse" ? 3 : 2);
        if (!pairs_ok)
            return fail(quote(body) + ": " +
                            (kind == "click"  ? "X,Y"
                             : kind == "drag" ? "two X,Y points or more"
                                              : "X,Y,BUTTONS"),
                        at);
        // Numbers are checked as X,Y pairs, so 639,199 is the last point accepted. For "mouse" the
        // loop stops after one pair, since the third number is a button mask with its own limit.
        for (int i = 0; i + 1 < count && (kind != "mouse" || i == 0); i += 2) {
            if (numbers[i] >= SCREEN_WIDTH_PX || numbers[i + 1] >= SCREEN_HEIGHT_PX)
                return fail(quote(body) + ": a point beyond the 640 x 200 screen", at);
        }
        if (kind == "mouse") {
            if (numbers[2] > 7)
                return fail(quote(body) + ": BUTTONS is 0 to 7", at);
            push_mouse(numbers[0], numbers[1], static_cast<std::uint8_t>(numbers[2]));
            return true;
        }
        // A click is a drag of one point: {click:10,20} gives a press and a release there.
        // {drag:0,0,50,20} gives three events: pressed at 0,0, held at 50,20, released at 50,20.
        for (int i = 0; i < count; i += 2)
            push_mouse(numbers[i], numbers[i + 1], MOUSE_LEFT);
        push_mouse(numbers[count - 2], numbers[count - 1], 0);
        return true;
    }

    // A view, not a copy; the text it points to belongs to the caller.
    std::string_view script_;
    std::vector<KeyScriptAction>& actions_;
    std::string& error_;
    std::size_t pos_ = 0;
    // Holds lock bits alone and is merged into the shift state of each key pushed; Shift, Ctrl and
    // Alt last for one group and are never kept here.
    std::uint8_t locks_ = SHIFT_NUM_LOCK;
};

} // namespace

bool parse_key_script(std::string_view script, std::vector<KeyScriptAction>& actions, std::string& error)
{
    // Parsing fills a local list, so a fault halfway leaves no partial script behind. On success
    // the caller's earlier actions are replaced, not added to.
    std::vector<KeyScriptAction> parsed;
    ScriptParser parser(script, parsed, error);
    if (!parser.run()) {
        actions.clear();
        return false;
    }
    actions = std::move(parsed);
    return true;
}

bool read_key_script_file(const char* path, std::string& text, std::string& error)
{
    if (path == nullptr || path[0] == '\0') {
        error = "no key script file name given";
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = "cannot open key script file " + quote(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string read;
    char chunk[4096];
    bool failed = false;
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        read.append(chunk, got);
        // Checked after each chunk, so an endless input is stopped at most 4096 bytes past the
        // limit. A file of exactly the limit is accepted.
        if (read.size() > KEY_SCRIPT_FILE_MAX_BYTES) {
            std::fclose(file);
            error = "key script file " + quote(path) + " is longer than " + std::to_string(KEY_SCRIPT_FILE_MAX_BYTES) +
                    " bytes";
            return false;
        }
        // A short read means either the end of the file or an error, and ferror tells them apart.
        if (got < sizeof chunk) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    // Saved before fclose, which may change errno and so spoil the reason given below.
    const int read_errno = errno;
    std::fclose(file);
    if (failed) {
        error = "cannot read key script file " + quote(path) + ": " + std::strerror(read_errno);
        return false;
    }
    text = std::move(read);
    return true;
}

} // namespace tarvell
