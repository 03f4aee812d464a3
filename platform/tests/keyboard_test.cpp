/*
 * Checks the machine's key buffer and the tables that turn named keys and characters into PC key
 * codes. The buffer stores a code with the shift state of its key and hands them back in order.
 * The table functions keep no state: they map a key or character and a shift state to a code, pair
 * the two characters of a key, and look up keys by name.
 */
#include "platform/machine/keyboard_buffer.hpp"
#include "platform/keys/pc_keyboard.hpp"

#include <gtest/gtest.h>

namespace tarvell {
namespace {

TEST(KeyboardBuffer, HoldsFifteenKeysInOrderAndTellsCtrlBreakFromNone)
{
    KeyboardBuffer buffer;
    EXPECT_TRUE(buffer.empty());
    // Ctrl+Break has code 0x0000, so a caller can't tell it from "nothing there" by the code and
    // has to ask empty() first.
    ASSERT_TRUE(buffer.push({0x0000, 0}));
    EXPECT_FALSE(buffer.empty());
    EXPECT_EQ(buffer.pop().code, 0x0000);

    // Codes start at 1, so each differs from the Ctrl+Break code and from its neighbours, and a
    // lost or swapped key shows.
    for (int i = 0; i < KeyboardBuffer::CAPACITY; ++i)
        ASSERT_TRUE(buffer.push({static_cast<KeyCode>(i + 1), 0}));
    EXPECT_TRUE(buffer.full());
    // A full buffer refuses the new key and keeps the old ones: the pops below still give 1 up to
    // CAPACITY, without 0x99.
    EXPECT_FALSE(buffer.push({0x99, 0}));
    for (int i = 0; i < KeyboardBuffer::CAPACITY; ++i)
        EXPECT_EQ(buffer.pop().code, i + 1);
    EXPECT_TRUE(buffer.empty());
}

struct NamedCase {
    NamedKey key;
    std::uint8_t shift_state;
    KeyCode expected;
};

// Num Lock and Shift cancel out on the keypad: KP8 gives the digit (0x4838) with exactly one of
// them, the arrow (0x4800) with both or neither. Elsewhere a modifier may change the scan code: F1
// is 3B, with Shift 54.
TEST(PcKeyboard, NamedKeys)
{
    constexpr std::uint8_t NUM = SHIFT_NUM_LOCK;
    // clang-format off
    const NamedCase cases[] = {
        {NamedKey::ENTER, 0, 0x1C0D},          {NamedKey::ENTER, SHIFT_CTRL, 0x1C0A},
        {NamedKey::ESC, 0, 0x011B},            {NamedKey::SPACE, 0, 0x3920},
        {NamedKey::UP, 0, 0x4800},             {NamedKey::LEFT, SHIFT_LEFT, 0x4B00},
        {NamedKey::RIGHT, SHIFT_CTRL, 0x7400}, {NamedKey::F1, 0, 0x3B00},
        {NamedKey::F1, SHIFT_RIGHT, 0x5400},   {NamedKey::F10, SHIFT_ALT, 0x7100},
        {NamedKey::KP8, NUM, 0x4838},          {NamedKey::KP8, 0, 0x4800},
        {NamedKey::KP8, NUM | SHIFT_LEFT, 0x4800}, {NamedKey::KP8, SHIFT_LEFT, 0x4838},
        {NamedKey::KP5, NUM, 0x4C35},          {NamedKey::KP_DOT, NUM, 0x532E},
        {NamedKey::KP_STAR, NUM, 0x372A},      {NamedKey::KP_SLASH, 0, 0x352F},
        {NamedKey::KP_ENTER, 0, 0x1C0D},       {NamedKey::TAB, SHIFT_LEFT, 0x0F00},
        {NamedKey::BACKSPACE, 0, 0x0E08},      {NamedKey::CTRL_BREAK, SHIFT_CTRL, 0x0000},
    };
    // clang-format on
    for (const NamedCase& c : cases)
        EXPECT_EQ(pc_named_key_code(c.key, c.shift_state), c.expected)
            << static_cast<int>(c.key) << " with " << static_cast<int>(c.shift_state);
}

struct CharacterCase {
    std::uint8_t character;
    std::uint8_t shift_state;
    KeyCode expected;
};

// The character decides the case, so "A" needs no Shift in the state. "*" maps to the 8 key
// (0x092A), not to the keypad star (0x372A). Ctrl and Alt replace the character byte: "a" gives 01
// and 00.
TEST(PcKeyboard, CharacterKeys)
{
    const CharacterCase cases[] = {
        {'a', 0, 0x1E61},          {'A', 0, 0x1E41},         {'g', 0, 0x2267},         {'1', 0, 0x0231},
        {'0', 0, 0x0B30},          {'/', 0, 0x352F},         {'*', 0, 0x092A},         {'?', 0, 0x353F},
        {' ', 0, 0x3920},          {'\r', 0, 0x1C0D},        {'\n', 0, 0x1C0A},        {0x1B, 0, 0x011B},
        {'a', SHIFT_CTRL, 0x1E01}, {'a', SHIFT_ALT, 0x1E00}, {'1', SHIFT_ALT, 0x7800}, {'~', 0, 0x297E},
        {'\\', 0, 0x2B5C},         {0xE9, 0, 0x00E9},
    };
    for (const CharacterCase& c : cases)
        EXPECT_EQ(pc_character_key_code(c.character, c.shift_state), c.expected) << c.character;
}

TEST(PcKeyboard, TheTwoCharactersOfAKey)
{
    struct Pair {
        std::uint8_t plain, shifted;
    };
    // Checked in both directions, so each pair must be a true inverse.
    const Pair pairs[] = {{'a', 'A'}, {'z', 'Z'},  {'1', '!'}, {'8', '*'},
                          {'/', '?'}, {'\\', '|'}, {'`', '~'}, {'\'', '"'}};
    for (const Pair& pair : pairs) {
        EXPECT_EQ(pc_shifted_character(pair.plain), pair.shifted) << pair.plain;
        EXPECT_EQ(pc_unshifted_character(pair.shifted), pair.plain) << pair.shifted;
        EXPECT_TRUE(pc_typed_with_shift(pair.shifted)) << pair.shifted;
        EXPECT_FALSE(pc_typed_with_shift(pair.plain)) << pair.plain;
    }
    // Characters without a partner come back unchanged and count as typed without Shift.
    for (const std::uint8_t other : {std::uint8_t{' '}, std::uint8_t{0}, std::uint8_t{0xE9}, std::uint8_t{'\r'}}) {
        EXPECT_EQ(pc_shifted_character(other), other);
        EXPECT_EQ(pc_unshifted_character(other), other);
        EXPECT_FALSE(pc_typed_with_shift(other));
    }
}

TEST(PcKeyboard, ScriptNames)
{
    // The bool tells whether the name is known; key is read only after a success.
    NamedKey key{};
    ASSERT_TRUE(pc_named_key_from_name("KP*", key));
    EXPECT_EQ(key, NamedKey::KP_STAR);
    ASSERT_TRUE(pc_named_key_from_name("CtrlBreak", key));
    EXPECT_EQ(key, NamedKey::CTRL_BREAK);
    EXPECT_FALSE(pc_named_key_from_name("up", key));
    EXPECT_FALSE(pc_named_key_from_name("", key));
}

} // namespace
} // namespace tarvell
