// The terminal's SGR mouse reports, through the key decoder: presses,
// drags and releases among the keys, and what is not a report the
// programs use.

#include "platform/mouse_queue.hpp"
#include "platform/terminal_input/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvell {
namespace {

struct Decoded {
    std::vector<KeyEntry> keys;
    std::vector<TerminalMouseReport> reports;
};

Decoded decode(const std::string& bytes)
{
    KeyDecoder decoder;
    Decoded out;
    decoder.set_mouse_reports(&out.reports);
    for (const char c : bytes)
        decoder.feed(static_cast<std::uint8_t>(c), out.keys);
    return out;
}

TEST(SgrMouseReports, FollowTheButtonsAndKeepTheirPlaceAmongTheKeys)
{
    const Decoded d = decode("a\x1b[<0;21;11M\x1b[<32;61;11Mb\x1b[<2;5;6M\x1b[<0;101;11m\x1b[<35;7;8M");
    ASSERT_EQ(d.keys.size(), 2u);
    struct Expected {
        int column, row, buttons;
        std::size_t keys_before;
    };
    const Expected expected[] = {
        {20, 10, MOUSE_LEFT, 1},
        {60, 10, MOUSE_LEFT, 1},
        {4, 5, MOUSE_LEFT | MOUSE_RIGHT, 2},
        {100, 10, MOUSE_RIGHT, 2},
        {6, 7, 0, 2}, // a move with no button held
    };
    ASSERT_EQ(d.reports.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(d.reports[i].column, expected[i].column) << i;
        EXPECT_EQ(d.reports[i].row, expected[i].row) << i;
        EXPECT_EQ(d.reports[i].buttons, expected[i].buttons) << i;
        EXPECT_EQ(d.reports[i].keys_before, expected[i].keys_before) << i;
    }
}

// The wheel, reports without their numbers and other private sequences
// give no report and no key.
TEST(SgrMouseReports, WhatIsNoReportIsDropped)
{
    for (const char* bytes : {"\x1b[<64;5;5M", "\x1b[<0;5M", "\x1b[<0;0;5M", "\x1b[<0;5;5;7M", "\x1b[?1;2c"}) {
        const Decoded d = decode(bytes);
        EXPECT_TRUE(d.keys.empty()) << bytes + 1;
        EXPECT_TRUE(d.reports.empty()) << bytes + 1;
    }
    // Without a place for them, reports are dropped as before.
    KeyDecoder decoder;
    std::vector<KeyEntry> keys;
    for (const char c : std::string("\x1b[<0;5;5M"))
        decoder.feed(static_cast<std::uint8_t>(c), keys);
    EXPECT_TRUE(keys.empty());
}

} // namespace
} // namespace tarvell
