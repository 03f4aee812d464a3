/*
 * Checks how a terminal's replies become a choice of graphics. Bytes go one at a time into
 * TerminalReplyParser, which sorts them into abilities, a sign that the replies are complete, and
 * other bytes that are the user's keys. The abilities then feed two functions tested by table:
 * choose_terminal_graphics, which picks the way to draw, and probe_round_queries, which says what
 * to ask next.
 */
#include "platform/terminal/terminal_reply_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarvell {
namespace {

// One stream of bytes as it could arrive, with replies and typed keys mixed, and what the parser
// should make of it.
struct ReplyCase {
    const char* name;
    std::string replies;
    bool complete, sixel, kitty_graphics, kitty_keyboard;
    std::string other_bytes;
};

TEST(TerminalReplyParser, ReadsWhatTheTerminalCanDo)
{
    // The reply ending in 'c' completes the probe. Sixel needs the number 4 by itself among its
    // parameters, so 14 and 24 do not count. Kitty graphics needs an OK for image id 31; an error,
    // or an OK for id 7, leaves it off.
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
        // Keys come out in the order typed and without the replies, even the arrow key, whose
        // sequence starts with the same two bytes as a reply.
        EXPECT_EQ(parser.other_bytes(), c.other_bytes);
    }
}

TEST(TerminalReplyParser, UnfinishedKeySequenceIsHandedOn)
{
    // A key's sequence cut off by the end of the probe: the decoder gets
    // its start and waits for the rest.
    for (const std::string tail : {"\x1b", "\x1b[1;2"}) {
        TerminalReplyParser parser;
        // The sum is a std::string, so the loop ends with the tail; over a bare literal it would
        // also feed the closing zero byte.
        for (const char byte : "\x1b[?62c" + tail)
            parser.feed(static_cast<std::uint8_t>(byte));
        // No more bytes will come, so the start of a sequence still held back must now be given
        // out as keys.
        parser.finish();
        EXPECT_EQ(parser.other_bytes(), tail);
    }
}

// A million bytes arrive inside one APC string before its terminator. The parser must still see
// where the string ends and read the reply after it.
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
    // The abilities in braces are sixel, kitty graphics and kitty keyboard, in that order. Left to
    // itself the choice prefers kitty to sixel and sixel to braille; a forced choice wins even if
    // the terminal reported nothing.
    struct Choice {
        TerminalGraphicsChoice choice;
        TerminalAbilities abilities;
        TerminalGraphics expected;
    };
    const Choice choices[] = {
        {TerminalGraphicsChoice::AUTO, {}, TerminalGraphics::BRAILLE},
        {TerminalGraphicsChoice::AUTO, {true, false, false}, TerminalGraphics::SIXEL},
        {TerminalGraphicsChoice::AUTO, {true, true, false}, TerminalGraphics::KITTY},
        {TerminalGraphicsChoice::BRAILLE, {true, true, true}, TerminalGraphics::BRAILLE},
        {TerminalGraphicsChoice::SIXEL, {}, TerminalGraphics::SIXEL},
        {TerminalGraphicsChoice::KITTY, {}, TerminalGraphics::KITTY},
    };
    for (const Choice& c : choices)
        EXPECT_EQ(choose_terminal_graphics(c.abilities, c.choice), c.expected);
}

TEST(TerminalProbeRounds, AskOnlyWhatTheChoiceNeedsAndNothingATitleCouldTake)
{
    struct Round {
        const char* name;
        TerminalGraphicsChoice choice;
        bool in_multiplexer;
        int rounds_done;
        TerminalAbilities found;
        std::string_view expected;
    };
    // The kitty keyboard alone, which is what opens the second round: a terminal that reported
    // sixel but no keyboard is not asked about graphics, and neither is one inside a multiplexer.
    const TerminalAbilities keyboard{false, false, true};
    const Round rounds[] = {
        {"unset_starts_with_the_keyboard", TerminalGraphicsChoice::AUTO, false, 0, {}, KEYBOARD_ROUND_QUERIES},
        {"auto_starts_with_the_keyboard", TerminalGraphicsChoice::AUTO, false, 0, {}, KEYBOARD_ROUND_QUERIES},
        {"multiplexer_starts_with_the_keyboard", TerminalGraphicsChoice::AUTO, true, 0, {}, KEYBOARD_ROUND_QUERIES},
        {"keyboard_found_then_graphics", TerminalGraphicsChoice::AUTO, false, 1, keyboard, GRAPHICS_ROUND_QUERIES},
        {"no_keyboard_no_graphics_query", TerminalGraphicsChoice::AUTO, false, 1, {true, false, false}, ""},
        {"multiplexer_never_graphics_query", TerminalGraphicsChoice::AUTO, true, 1, keyboard, ""},
        {"two_rounds_at_most", TerminalGraphicsChoice::AUTO, false, 2, {true, true, true}, ""},
        {"braille_forced_asks_nothing", TerminalGraphicsChoice::BRAILLE, false, 0, {}, ""},
        {"sixel_forced_asks_nothing", TerminalGraphicsChoice::SIXEL, false, 0, {}, ""},
        {"kitty_forced_asks_nothing", TerminalGraphicsChoice::KITTY, false, 0, {}, ""},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(probe_round_queries(r.choice, r.in_multiplexer, r.rounds_done, r.found), r.expected);
    }
    // Each round ends with the request every terminal answers, and only the
    // second holds an APC string.
    for (const std::string_view queries : {KEYBOARD_ROUND_QUERIES, GRAPHICS_ROUND_QUERIES})
        EXPECT_TRUE(queries.ends_with("\x1b[c"));
    // The first round goes to a terminal of which nothing is known yet, so the APC string waits
    // until the keyboard reply has come.
    EXPECT_EQ(KEYBOARD_ROUND_QUERIES.find("\x1b_"), std::string_view::npos);
}

} // namespace
} // namespace tarvell
