#include "platform/terminal/terminal_reply_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarvell {
namespace {

struct ReplyCase {
    const char* name;
    std::string replies;
    bool complete, sixel, kitty_graphics, kitty_keyboard;
    std::string other_bytes;
};

TEST(TerminalReplyParser, ReadsWhatTheTerminalCanDo)
{
    const ReplyCase cases[] = {
        {"plain_vt100", "\x1b[?1;2c", true, false, false, false, ""},
        {"sixel_terminal", "\x1b[?62;4;6;22c", true, true, false, false, ""},
        {"four_only_as_whole_number", "\x1b[?64;14;24c", true, false, false, false, ""},
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?0u\x1b[?62;c", true, false, true, true, ""},
        {"kitty_graphics_error", "\x1b_Gi=31;ENODATA:no data\x1b\\\x1b[?62c", true, false, false, false, ""},
        {"other_image_id", "\x1b_Gi=7;OK\x1b\\\x1b[?62c", true, false, false, false, ""},
        {"no_answer_yet", "", false, false, false, false, ""},
        {"only_partial", "\x1b[?62;", false, false, false, false, ""},
        {"keys_typed_meanwhile", "ab\x1b[A\x1b[?62;4c", true, true, false, false, "ab\x1b[A"},
        {"escape_typed_meanwhile", "\x1bq\x1b[?1c", true, false, false, false, "\x1bq"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalReplyParser parser;
        for (const char byte : c.replies)
            parser.feed(static_cast<std::uint8_t>(byte));
        EXPECT_EQ(parser.complete(), c.complete);
        EXPECT_EQ(parser.abilities().sixel, c.sixel);
        EXPECT_EQ(parser.abilities().kitty_graphics, c.kitty_graphics);
        EXPECT_EQ(parser.abilities().kitty_keyboard, c.kitty_keyboard);
        EXPECT_EQ(parser.other_bytes(), c.other_bytes);
    }
}

TEST(TerminalReplyParser, UnfinishedKeySequenceIsHandedOn)
{
    // A key's sequence cut off by the end of the probe: the decoder gets
    // its start and waits for the rest.
    for (const std::string tail : {"\x1b", "\x1b[1;2"}) {
        TerminalReplyParser parser;
        for (const char byte : "\x1b[?62c" + tail)
            parser.feed(static_cast<std::uint8_t>(byte));
        parser.finish();
        EXPECT_EQ(parser.other_bytes(), tail);
    }
}

TEST(TerminalReplyParser, EndlessStringNeitherGrowsNorBreaks)
{
    TerminalReplyParser parser;
    parser.feed(0x1B);
    parser.feed('_');
    for (int i = 0; i < 1000000; ++i)
        parser.feed('G');
    parser.feed(0x1B);
    parser.feed('\\');
    for (const char byte : std::string("\x1b[?62;4c"))
        parser.feed(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(parser.complete());
    EXPECT_TRUE(parser.abilities().sixel);
}

TEST(TerminalGraphicsChoice, ForcedOrByWhatTheTerminalCan)
{
    struct Choice {
        const char* choice;
        TerminalAbilities abilities;
        TerminalGraphics expected;
    };
    const Choice choices[] = {
        {nullptr, {}, TerminalGraphics::BRAILLE},
        {"", {true, false, false}, TerminalGraphics::SIXEL},
        {"auto", {true, true, false}, TerminalGraphics::KITTY},
        {"braille", {true, true, true}, TerminalGraphics::BRAILLE},
        {"sixel", {}, TerminalGraphics::SIXEL},
        {"kitty", {}, TerminalGraphics::KITTY},
    };
    for (const Choice& c : choices) {
        TerminalGraphics graphics{};
        std::string error;
        EXPECT_TRUE(choose_terminal_graphics(c.abilities, c.choice, graphics, error));
        EXPECT_EQ(graphics, c.expected) << (c.choice ? c.choice : "(unset)");
    }
    TerminalGraphics graphics{};
    std::string error;
    EXPECT_FALSE(choose_terminal_graphics({}, "Braille", graphics, error));
    EXPECT_NE(error.find("braille"), std::string::npos);
}

TEST(TerminalProbeRounds, AskOnlyWhatTheChoiceNeedsAndNothingATitleCouldTake)
{
    struct Round {
        const char* name;
        const char* choice;
        bool in_multiplexer;
        int rounds_done;
        TerminalAbilities found;
        std::string_view expected;
    };
    const TerminalAbilities keyboard{false, false, true};
    const Round rounds[] = {
        {"unset_starts_with_the_keyboard", nullptr, false, 0, {}, KEYBOARD_ROUND_QUERIES},
        {"auto_starts_with_the_keyboard", "auto", false, 0, {}, KEYBOARD_ROUND_QUERIES},
        {"empty_starts_with_the_keyboard", "", true, 0, {}, KEYBOARD_ROUND_QUERIES},
        {"keyboard_found_then_graphics", nullptr, false, 1, keyboard, GRAPHICS_ROUND_QUERIES},
        {"no_keyboard_no_graphics_query", nullptr, false, 1, {true, false, false}, ""},
        {"multiplexer_never_graphics_query", nullptr, true, 1, keyboard, ""},
        {"two_rounds_at_most", nullptr, false, 2, {true, true, true}, ""},
        {"braille_forced_asks_nothing", "braille", false, 0, {}, ""},
        {"sixel_forced_asks_nothing", "sixel", false, 0, {}, ""},
        {"kitty_forced_asks_nothing", "kitty", false, 0, {}, ""},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(probe_round_queries(r.choice, r.in_multiplexer, r.rounds_done, r.found), r.expected);
    }
    // Each round ends with the request every terminal answers, and only the
    // second holds an APC string.
    for (const std::string_view queries : {KEYBOARD_ROUND_QUERIES, GRAPHICS_ROUND_QUERIES})
        EXPECT_TRUE(queries.ends_with("\x1b[c"));
    EXPECT_EQ(KEYBOARD_ROUND_QUERIES.find("\x1b_"), std::string_view::npos);
}

TEST(TerminalGraphicsChoice, BadValueIsQuotedEscaped)
{
    TerminalGraphics graphics{};
    std::string error;
    EXPECT_FALSE(choose_terminal_graphics({}, "\x1b]0;owned\x07", graphics, error));
    EXPECT_EQ(error, "TARVELL_TERMINAL_GRAPHICS must be auto, braille, sixel or kitty, not \"\\x1B]0;owned\\x07\"");
}

} // namespace
} // namespace tarvell
