/*
 * Feeds key scripts to parse_key_script and checks the actions it makes of them, or the message
 * with which it refuses. Good scripts in the first table are cut down by keys_of to codes and
 * shift states, while pictures, texts and mouse events are checked action by action in tests of
 * their own. Malformed scripts must leave an empty list and name the character where the fault
 * lies. The last tests cover reading a script file, which is a step apart from parsing it.
 */
#include "platform/headless/key_script.hpp"

#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

constexpr std::uint8_t NUM = SHIFT_NUM_LOCK;
constexpr std::uint8_t CAPS = SHIFT_CAPS_LOCK;
constexpr std::uint8_t SHIFT = SHIFT_LEFT;
constexpr std::uint8_t CTRL = SHIFT_CTRL;
constexpr std::uint8_t ALT = SHIFT_ALT;

struct Key {
    KeyCode code;
    std::uint8_t shift_state;
    bool operator==(const Key&) const = default;
};

// GoogleTest finds this by its name and argument type, so a failed comparison shows code and shift
// state in hex instead of raw bytes.
void PrintTo(const Key& key, std::ostream* out)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04Xh/%02Xh", key.code, key.shift_state);
    *out << text;
}

// Keeps the order of the script and drops actions of other kinds, so a script of shots alone would
// give an empty list.
std::vector<Key> keys_of(const std::vector<KeyScriptAction>& actions)
{
    std::vector<Key> keys;
    for (const KeyScriptAction& action : actions) {
        if (action.kind == KeyScriptAction::Kind::KEY)
            keys.push_back(Key{action.key.code, action.key.shift_state});
    }
    return keys;
}

// Scripts in failure messages, with the bytes that do not print escaped.
void print_script(const char* script, std::ostream* out)
{
    *out << '"';
    for (const char* p = script; *p != '\0'; ++p) {
        // Taken as unsigned, because a byte such as 0xC3 can be negative as a char and would then
        // print as more than two hex digits.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F) {
            *out << *p;
        } else {
            // An escape such as \x1B takes four characters and the closing zero, which leaves room
            // to spare.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            *out << escaped;
        }
    }
    *out << '"';
}

struct ScriptCase {
    const char* script;
    std::vector<Key> keys;
};

void PrintTo(const ScriptCase& c, std::ostream* out)
{
    print_script(c.script, out);
}

class KeyScriptKeys : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScriptKeys, GivesTheCodesAndShiftStates)
{
    std::vector<KeyScriptAction> actions;
    std::string error;
    // A refused script stops the test here with the parser's reason, before its keys are compared.
    ASSERT_TRUE(parse_key_script(GetParam().script, actions, error)) << error;
    EXPECT_EQ(keys_of(actions), GetParam().keys);
}

// A code has the key's scan code in the high byte and its character in the low one: 0x1E61 is the
// A key giving 0x61, and with Shift 0x1E41. Keys that type nothing have 0 in the low byte, as Up
// does with 0x4800. A modifier can change the high byte too: {F1} is 0x3B00 and {Shift+F1} is
// 0x5400.
INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScriptKeys,
    ::testing::Values(
        ScriptCase{"", {}},
        // Plain characters: their US key, Shift held for uppercase and symbols.
        ScriptCase{"a", {{0x1E61, NUM}}}, ScriptCase{"A", {{0x1E41, NUM | SHIFT}}},
        ScriptCase{"1!", {{0x0231, NUM}, {0x0221, NUM | SHIFT}}},
        ScriptCase{" /?", {{0x3920, NUM}, {0x352F, NUM}, {0x353F, NUM | SHIFT}}}, ScriptCase{"\t", {{0x0F09, NUM}}},
        // Line ends only lay out a script file.
        ScriptCase{"a\r\nb\n", {{0x1E61, NUM}, {0x3062, NUM}}},
        // Named keys.
        ScriptCase{"{Enter}{Esc}{Space}{Backspace}", {{0x1C0D, NUM}, {0x011B, NUM}, {0x3920, NUM}, {0x0E08, NUM}}},
        ScriptCase{"{Up}{Left}{Right}{Down}", {{0x4800, NUM}, {0x4B00, NUM}, {0x4D00, NUM}, {0x5000, NUM}}},
        ScriptCase{"{Home}{End}{PgUp}{PgDn}{Ins}{Del}",
                   {{0x4700, NUM}, {0x4F00, NUM}, {0x4900, NUM}, {0x5100, NUM}, {0x5200, NUM}, {0x5300, NUM}}},
        ScriptCase{"{F1}{F10}{Shift+F1}", {{0x3B00, NUM}, {0x4400, NUM}, {0x5400, NUM | SHIFT}}},
        ScriptCase{"{KP*}{KP/}{KP-}{KP+}{KPEnter}",
                   {{0x372A, NUM}, {0x352F, NUM}, {0x4A2D, NUM}, {0x4E2B, NUM}, {0x1C0D, NUM}}},
        // Ctrl is held to press Break, and the shift-state byte shows it.
        ScriptCase{"{CtrlBreak}", {{0x0000, NUM | CTRL}}}, ScriptCase{"{a}{}}", {{0x1E61, NUM}, {0x1B7D, NUM | SHIFT}}},
        // Modifiers, alone and combined.
        ScriptCase{"{Shift+Right}", {{0x4D00, NUM | SHIFT}}},
        ScriptCase{"{Ctrl+Right}{Ctrl+Shift+Right}", {{0x7400, NUM | CTRL}, {0x7400, NUM | CTRL | SHIFT}}},
        ScriptCase{"{Ctrl+a}{Alt+x}{Alt+1}", {{0x1E01, NUM | CTRL}, {0x2D00, NUM | ALT}, {0x7800, NUM | ALT}}},
        ScriptCase{"{Shift+b}{Shift+B}{Shift+1}{Shift+=}",
                   {{0x3042, NUM | SHIFT}, {0x3042, NUM | SHIFT}, {0x0221, NUM | SHIFT}, {0x0D2B, NUM | SHIFT}}},
        ScriptCase{"{Shift+Tab}{Shift+{}{Shift+}}",
                   {{0x0F00, NUM | SHIFT}, {0x1A7B, NUM | SHIFT}, {0x1B7D, NUM | SHIFT}}},
        // Caps Lock swaps which letters need Shift; the lock bits ride along.
        ScriptCase{"{CapsLock}{Shift+b}", {{0x3062, NUM | CAPS | SHIFT}}},
        ScriptCase{"{CapsLock}Aa1", {{0x1E41, NUM | CAPS}, {0x1E61, NUM | CAPS | SHIFT}, {0x0231, NUM | CAPS}}},
        ScriptCase{"{CapsLock}{CapsLock}a", {{0x1E61, NUM}}},
        // The keypad follows Num Lock, which starts on.
        ScriptCase{"{KP8}{NumLock}{KP8}{Shift+KP8}", {{0x4838, NUM}, {0x4800, 0}, {0x4838, SHIFT}}},
        // Raw codes carry the state as it is.
        ScriptCase{"{key:4D00}{key:1b}{Alt+key:FFFF}", {{0x4D00, NUM}, {0x001B, NUM}, {0xFFFF, NUM | ALT}}},
        // Doubled braces are the brace keys.
        ScriptCase{"{{}}", {{0x1A7B, NUM | SHIFT}, {0x1B7D, NUM | SHIFT}}}));

// Shots and texts both keep their file name in shot_file, and kind alone tells them apart.
TEST(KeyScript, ShotsStandBetweenTheKeys)
{
    std::vector<KeyScriptAction> actions;
    std::string error;
    ASSERT_TRUE(parse_key_script("a{shot:one.png}{text:two.txt}b", actions, error)) << error;
    // Ends the test on a wrong count, before the indexes below could reach past the end.
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].kind, KeyScriptAction::Kind::KEY);
    EXPECT_EQ(actions[1].kind, KeyScriptAction::Kind::SHOT);
    EXPECT_EQ(actions[1].shot_file, "one.png");
    EXPECT_EQ(actions[2].kind, KeyScriptAction::Kind::TEXT);
    EXPECT_EQ(actions[2].shot_file, "two.txt");
    EXPECT_EQ(actions[3].key.code, 0x3062);
}

// {click:1,160} gives two events, a press and a release at the same point. A drag presses at its
// first point, holds the button through the others and adds a release at the last, so three points
// give four events. {mouse:5,6,3} is one event with its buttons as written. With key a in front,
// that makes eight actions.
TEST(KeyScript, MouseGroupsGiveEventsInTheirPlace)
{
    std::vector<KeyScriptAction> actions;
    std::string error;
    ASSERT_TRUE(parse_key_script("a{click:1,160}{drag:0,0,639,199,20,30}{mouse:5,6,3}", actions, error)) << error;
    struct Expected {
        int x, y, buttons;
    };
    const Expected expected[] = {{1, 160, MOUSE_LEFT}, {1, 160, 0}, {0, 0, MOUSE_LEFT}, {639, 199, MOUSE_LEFT},
                                 {20, 30, MOUSE_LEFT}, {20, 30, 0}, {5, 6, 3}};
    ASSERT_EQ(actions.size(), 1u + std::size(expected));
    EXPECT_EQ(actions[0].kind, KeyScriptAction::Kind::KEY);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Index 0 is key a, so the mouse events start one further on.
        const KeyScriptAction& action = actions[i + 1];
        EXPECT_EQ(action.kind, KeyScriptAction::Kind::MOUSE) << i;
        EXPECT_EQ(action.mouse.x, expected[i].x) << i;
        EXPECT_EQ(action.mouse.y, expected[i].y) << i;
        EXPECT_EQ(action.mouse.buttons, expected[i].buttons) << i;
    }
}

struct MalformedCase {
    const char* script;
    const char* error;
};

void PrintTo(const MalformedCase& c, std::ostream* out)
{
    print_script(c.script, out);
}

class KeyScriptMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(KeyScriptMalformed, IsRefusedWithThePlaceOfTheFault)
{
    // Starts with one element, so that the check for an empty list shows the parser clearing what
    // was there before.
    std::vector<KeyScriptAction> actions(1);
    std::string error;
    EXPECT_FALSE(parse_key_script(GetParam().script, actions, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_TRUE(actions.empty());
}

// Characters count from 1, and the place is that of the faulty part: in {Ctrl+Nope} the name
// begins at 7, while an unclosed brace is reported at the brace itself. For a click, a wrong count
// of numbers points to the group's name at 2, and numbers that cannot be read point to where they
// start, at 8. The last name has 43 characters and is cut to 40, followed by three dots.
INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScriptMalformed,
    // clang-format off
    ::testing::Values(
        MalformedCase{"ab{Foo}", "key script: unknown key name \"Foo\" at character 4"},
        MalformedCase{"{up}", "key script: unknown key name \"up\" at character 2"},
        MalformedCase{"{Shift}", "key script: unknown key name \"Shift\" at character 2"},
        MalformedCase{"{Ctrl+Nope}", "key script: unknown key name \"Nope\" at character 7"},
        MalformedCase{"{", "key script: unclosed \"{\" at character 1"},
        MalformedCase{"ab{Up", "key script: unclosed \"{\" at character 3"},
        MalformedCase{"{Up\n}", "key script: unclosed \"{\" at character 1"},
        MalformedCase{"x{Up{Down}", "key script: unclosed \"{\" at character 2"},
        MalformedCase{"{}", "key script: empty key name at character 1"},
        MalformedCase{"{Shift+}", "key script: missing key after \"Shift+\" at character 8"},
        MalformedCase{"a}", "key script: lone \"}\" (write }} for the key \"}\") at character 2"},
        MalformedCase{"{key:XYZ}", "key script: bad key code \"XYZ\" (1 to 4 hex digits) at character 6"},
        MalformedCase{"{key:12345}", "key script: bad key code \"12345\" (1 to 4 hex digits) at character 6"},
        MalformedCase{"{key:}", "key script: bad key code \"\" (1 to 4 hex digits) at character 6"},
        MalformedCase{"ab{shot:}", "key script: empty shot file name at character 9"},
        MalformedCase{"{Ctrl+shot:a.png}", "key script: a shot takes no modifier at character 7"},
        MalformedCase{"{click:1}", "key script: \"click:1\": X,Y at character 2"},
        MalformedCase{"{click:1,2,3}", "key script: \"click:1,2,3\": X,Y at character 2"},
        MalformedCase{"{click:640,0}", "key script: \"click:640,0\": a point beyond the 640 x 200 screen at character 2"},
        MalformedCase{"{click:-1,0}", "key script: bad click numbers \"-1,0\" at character 8"},
        MalformedCase{"{click:1,,2}", "key script: bad click numbers \"1,,2\" at character 8"},
        MalformedCase{"{drag:1,2}", "key script: \"drag:1,2\": two X,Y points or more at character 2"},
        MalformedCase{"{drag:1,2,3}", "key script: \"drag:1,2,3\": two X,Y points or more at character 2"},
        MalformedCase{"{mouse:1,2,8}", "key script: \"mouse:1,2,8\": BUTTONS is 0 to 7 at character 2"},
        MalformedCase{"{Shift+click:1,2}", "key script: a mouse event takes no modifier at character 8"},
        MalformedCase{"{text:}", "key script: empty text file name at character 7"},
        MalformedCase{"{Shift+NumLock}", "key script: \"NumLock\" takes no modifier at character 8"},
        MalformedCase{"x\x01", "key script: no US key types byte 0x01 at character 2"},
        MalformedCase{"\xC3\xA9", "key script: no US key types byte 0xC3 at character 1"},
        MalformedCase{"{\x7F\x7F}", "key script: unknown key name \"\\x7F\\x7F\" at character 2"},
        // Control characters as the rest of the messages show them; other
        // characters in UTF-8 read as themselves.
        MalformedCase{"{\x1B]0;x\x07}", "key script: unknown key name \"\\x1B]0;x\\x07\" at character 2"},
        MalformedCase{"{\x9B\xC2\x9B" "1m}", "key script: unknown key name \"\\x9B\\xC2\\x9B" "1m\" at character 2"},
        MalformedCase{"{gr\xC3\xBCn}", "key script: unknown key name \"gr\xC3\xBCn\" at character 2"},
        MalformedCase{"{0123456789012345678901234567890123456789012}",
                      "key script: unknown key name \"0123456789012345678901234567890123456789...\" at character 2"}));
// clang-format on

TEST(KeyScriptFile, IsReadWhole)
{
    // Not used by name, but it must live to the end of the test, since keys.txt is written and
    // read by a relative name.
    testing::ScratchDirectory scratch;
    testing::ScratchDirectory::write_text("keys.txt", "ab\r\n{Enter}\r\n");
    std::string text;
    std::string error;
    ASSERT_TRUE(read_key_script_file("keys.txt", text, error)) << error;
    // Carriage returns and line feeds come back as they were; passing over them is left to
    // parse_key_script.
    EXPECT_EQ(text, "ab\r\n{Enter}\r\n");
}

// text is filled beforehand, so the last check shows that none of the five refusals changes the
// caller's string.
TEST(KeyScriptFile, RefusesWhatItCannotRead)
{
    testing::ScratchDirectory scratch;
    // One byte over the limit, the smallest size that is too long.
    testing::ScratchDirectory::write_text("huge.txt", std::string(KEY_SCRIPT_FILE_MAX_BYTES + 1, 'a'));
    std::string text = "kept";
    std::string error;

    EXPECT_FALSE(read_key_script_file("missing.txt", text, error));
    EXPECT_NE(error.find("\"missing.txt\""), std::string::npos) << error;
    // The current folder exists but cannot be read as a script, and it is refused by name just
    // like the missing file.
    EXPECT_FALSE(read_key_script_file(".", text, error));
    EXPECT_NE(error.find("\".\""), std::string::npos) << error;
    EXPECT_FALSE(read_key_script_file("huge.txt", text, error));
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;
    // For an empty or a null name the refusal is checked, but not the wording.
    EXPECT_FALSE(read_key_script_file("", text, error));
    EXPECT_FALSE(read_key_script_file(nullptr, text, error));
    EXPECT_EQ(text, "kept");
}

} // namespace
} // namespace tarvell
