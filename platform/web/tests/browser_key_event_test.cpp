#include "platform/web/browser_key_event.hpp"

#include "platform/keys/key_code.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tarvell {
namespace {

TEST(BrowserKeyEvent, CodeNamesGiveThePhysicalKeys)
{
    struct Case {
        std::string_view code;
        PhysicalKey key;
    };
    // clang-format off
    const Case cases[] = {
        {"KeyA", PhysicalKey::A}, {"KeyZ", PhysicalKey::Z}, {"Digit1", PhysicalKey::DIGIT_1},
        {"Digit9", PhysicalKey::DIGIT_9}, {"Digit0", PhysicalKey::DIGIT_0}, {"Numpad0", PhysicalKey::KP_0},
        {"Numpad1", PhysicalKey::KP_1}, {"Numpad9", PhysicalKey::KP_9}, {"F1", PhysicalKey::F1},
        {"F10", PhysicalKey::F10}, {"F12", PhysicalKey::F12}, {"ArrowUp", PhysicalKey::UP},
        {"NumpadEnter", PhysicalKey::KP_ENTER}, {"IntlBackslash", PhysicalKey::NON_US_BACKSLASH},
        {"Pause", PhysicalKey::PAUSE}, {"AltRight", PhysicalKey::RIGHT_ALT}, {"OSLeft", PhysicalKey::LEFT_GUI},
        // Not keys of a PC keyboard, or not code names at all.
        {"", PhysicalKey::UNKNOWN}, {"Key", PhysicalKey::UNKNOWN}, {"KeyAA", PhysicalKey::UNKNOWN},
        {"Keya", PhysicalKey::UNKNOWN}, {"F0", PhysicalKey::UNKNOWN}, {"F13", PhysicalKey::UNKNOWN},
        {"F01", PhysicalKey::UNKNOWN}, {"F1x", PhysicalKey::UNKNOWN}, {"AudioVolumeUp", PhysicalKey::UNKNOWN},
        {"enter", PhysicalKey::UNKNOWN}, {std::string_view("Enter\0", 6), PhysicalKey::UNKNOWN},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(physical_key_from_code(c.code), c.key) << c.code;
}

TEST(BrowserKeyEvent, ModifiersAndLocksMakeTheShiftStateByte)
{
    EXPECT_EQ(browser_shift_state(0), 0);
    EXPECT_EQ(browser_shift_state(BROWSER_SHIFT_LEFT | BROWSER_SHIFT_RIGHT), SHIFT_LEFT | SHIFT_RIGHT);
    EXPECT_EQ(browser_shift_state(BROWSER_CTRL | BROWSER_ALT), SHIFT_CTRL | SHIFT_ALT);
    EXPECT_EQ(browser_shift_state(BROWSER_ALT_GRAPH), SHIFT_ALT);
    EXPECT_EQ(browser_shift_state(BROWSER_NUM_LOCK | BROWSER_CAPS_LOCK | BROWSER_SCROLL_LOCK),
              SHIFT_NUM_LOCK | SHIFT_CAPS_LOCK | SHIFT_SCROLL_LOCK);
    EXPECT_EQ(browser_shift_state(BROWSER_REPEAT), 0);
}

// What the translator makes of the events a browser sends for common keys:
// the same codes the window host gives for the same presses.
TEST(BrowserKeyEvent, PressesGiveThePcKeyCodes)
{
    struct Case {
        std::string_view code;
        std::string_view key;
        std::uint16_t modifiers;
        std::optional<KeyCode> expected;
    };
    constexpr std::uint16_t NUM = BROWSER_NUM_LOCK;
    // clang-format off
    const Case cases[] = {
        {"KeyA", "a", NUM, 0x1E61},
        {"KeyA", "A", NUM | BROWSER_SHIFT_LEFT, 0x1E41},
        {"KeyA", "a", NUM | BROWSER_CTRL, 0x1E01},
        {"KeyA", "a", NUM | BROWSER_ALT, 0x1E00},
        // A French layout: the key in the place of Q types "a"; Ctrl takes
        // its letter from the layout, Alt keeps to the place.
        {"KeyQ", "a", NUM, 0x1061},
        {"KeyQ", "a", NUM | BROWSER_CTRL, 0x1001},
        {"Digit8", "*", NUM | BROWSER_SHIFT_LEFT, 0x092A},
        {"Slash", "/", NUM, 0x352F},
        {"Space", " ", NUM, 0x3920},
        {"Enter", "Enter", NUM, 0x1C0D},
        {"Escape", "Escape", NUM, 0x011B},
        {"ArrowRight", "ArrowRight", NUM, 0x4D00},
        {"ArrowRight", "ArrowRight", NUM | BROWSER_SHIFT_LEFT, 0x4D00},
        {"F1", "F1", NUM, 0x3B00},
        {"Numpad8", "8", NUM, 0x4838},
        {"Numpad8", "ArrowUp", 0, 0x4800},
        {"Pause", "Cancel", NUM | BROWSER_CTRL, 0x0000},
        // AltGr types the layout's third character.
        {"KeyE", "\xE2\x82\xAC", NUM | BROWSER_ALT_GRAPH, 0x1200},
        {"KeyQ", "@", NUM | BROWSER_ALT_GRAPH, 0x1040},
        // Letters outside ASCII, in Latin-1.
        {"Semicolon", "\xC3\xA9", NUM, 0x27E9},
        // Nothing: a dead key, a modifier, a key no PC has.
        {"BracketLeft", "Dead", NUM, std::nullopt},
        {"ShiftLeft", "Shift", NUM, std::nullopt},
        {"AudioVolumeUp", "AudioVolumeUp", NUM, std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        KeyTranslator translator;
        const std::optional<KeyEntry> entry = translator.press(browser_key_press({c.code, c.key, c.modifiers}));
        ASSERT_EQ(entry.has_value(), c.expected.has_value()) << c.code << " " << c.key;
        if (entry) {
            EXPECT_EQ(entry->code, *c.expected) << std::hex << c.code << " " << c.key << " " << entry->code;
        }
    }
}

TEST(BrowserKeyEvent, KeyValuesThatAreNotOneCharacterTypeNothing)
{
    for (const std::string_view key : {"", "ab", "Enter", "\xC3", "\x7F", "\x1B", "\xC2\x85", "e\xCC\x81"}) {
        const HostKeyPress press = browser_key_press({"KeyE", key, 0});
        EXPECT_EQ(press.typed, TypedText::NOTHING) << key;
        EXPECT_EQ(press.character, 0) << key;
    }
    const HostKeyPress han = browser_key_press({"KeyE", "\xE6\xBC\xA2", 0});
    EXPECT_EQ(han.typed, TypedText::OUTSIDE_LATIN1);
}

TEST(BrowserKeyEvent, RepeatsAreMarked)
{
    EXPECT_TRUE(browser_key_press({"KeyA", "a", BROWSER_REPEAT}).repeat);
    EXPECT_FALSE(browser_key_press({"KeyA", "a", 0}).repeat);
}

} // namespace
} // namespace tarvell
