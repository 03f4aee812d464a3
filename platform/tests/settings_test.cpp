/*
 * Runs read_settings against values put into the process environment. The fixture clears the
 * variables around each test, because the environment outlives a single test. A parameterized
 * table covers aspect and window scale, both accepted and refused; a plain test on the same
 * fixture covers the terminal graphics words. Refusals are also checked for the wording of their
 * message.
 */
#include "platform/selection/host_selection.hpp"
#include "platform/settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace tarvell {
namespace {

constexpr const char* DISPLAYS[] = {"headless", "window", "terminal"};

// A null aspect or scale leaves that variable unset, which is distinct from setting it to an empty
// string. The expected values are read for accepted rows only.
struct WindowCase {
    const char* aspect;
    const char* scale;
    bool accepted;
    PixelAspect expected_aspect;
    int expected_scale;
};

// GoogleTest finds this by its name and parameter type when it prints a parameter. The null checks
// matter because streaming a null char pointer is undefined.
void PrintTo(const WindowCase& c, std::ostream* out)
{
    *out << (c.aspect != nullptr ? c.aspect : "unset") << " " << (c.scale != nullptr ? c.scale : "unset");
}

// Serves TEST_P and TEST_F alike. A TEST_F body has no parameter, so it must not call GetParam.
class WindowSettings : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        // Names that no test here sets are cleared too, so that a value from the shell that
        // started the tests cannot change a result.
        for (const char* name : {"TARVELL_ASPECT", "TARVELL_WINDOW_SCALE", "TARVELL_DISPLAY", "TARVELL_KEYS",
                                 "TARVELL_KEYS_FILE", "TARVELL_TERMINAL_GRAPHICS", "TARVELL_SCREENSHOT"})
            ::unsetenv(name);
    }
};

TEST_P(WindowSettings, AcceptTheKnownValuesOnly)
{
    const WindowCase& c = GetParam();
    if (c.aspect != nullptr)
        ::setenv("TARVELL_ASPECT", c.aspect, 1);
    if (c.scale != nullptr)
        ::setenv("TARVELL_WINDOW_SCALE", c.scale, 1);
    Settings settings;
    settings.window_scale = 99; // left alone on refusal
    std::string error;
    EXPECT_EQ(read_settings(DISPLAYS, settings, error), c.accepted) << error;
    if (c.accepted) {
        EXPECT_EQ(settings.aspect, c.expected_aspect);
        // The 99 from above must be overwritten here: with the scale unset or empty, the result is
        // 0.
        EXPECT_EQ(settings.window_scale, c.expected_scale);
    } else {
        EXPECT_EQ(settings.window_scale, 99);
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_LT(error.size(), 120u) << "a long value is cut";
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the variable's name. Each refused row has one bad variable, the aspect if it
        // is set and the scale otherwise.
        EXPECT_EQ(error.rfind(c.aspect != nullptr ? "TARVELL_ASPECT must be" : "TARVELL_WINDOW_SCALE must be", 0), 0u)
            << error;
    }
}

constexpr PixelAspect TALL = PixelAspect::MONITOR_4_3;
constexpr PixelAspect SQUARE = PixelAspect::SQUARE;

// The scale is tested on both sides of its limits: 1 and 16 pass, 0 and 17 do not. Words must
// match exactly, so a capital letter or a trailing space is refused. The twenty-digit number is
// too large for 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowSettings,
    ::testing::Values(
        WindowCase{nullptr, nullptr, true, TALL, 0}, WindowCase{"", "", true, TALL, 0},
        WindowCase{"4:3", nullptr, true, TALL, 0}, WindowCase{"square", "1", true, SQUARE, 1},
        WindowCase{nullptr, "16", true, TALL, 16}, WindowCase{"Square", nullptr, false, TALL, 0},
        WindowCase{"square ", nullptr, false, TALL, 0}, WindowCase{nullptr, "0", false, TALL, 0},
        WindowCase{nullptr, "17", false, TALL, 0}, WindowCase{nullptr, "-1", false, TALL, 0},
        WindowCase{nullptr, "2x", false, TALL, 0}, WindowCase{nullptr, "99999999999999999999", false, TALL, 0},
        WindowCase{"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                   nullptr, false, TALL, 0}));

TEST_F(WindowSettings, TerminalGraphicsTakesItsFourWords)
{
    const std::pair<const char*, TerminalGraphicsChoice> words[] = {{"auto", TerminalGraphicsChoice::AUTO},
                                                                    {"braille", TerminalGraphicsChoice::BRAILLE},
                                                                    {"sixel", TerminalGraphicsChoice::SIXEL},
                                                                    {"kitty", TerminalGraphicsChoice::KITTY}};
    for (const auto& [word, choice] : words) {
        ::setenv("TARVELL_TERMINAL_GRAPHICS", word, 1);
        Settings settings;
        std::string error;
        EXPECT_TRUE(read_settings(DISPLAYS, settings, error)) << error;
        EXPECT_EQ(settings.terminal_graphics, choice) << word;
    }
    ::setenv("TARVELL_TERMINAL_GRAPHICS", "\x1b]0;owned\x07", 1);
    Settings settings;
    std::string error;
    EXPECT_FALSE(read_settings(DISPLAYS, settings, error));
    // The refused value is quoted with its control bytes spelled out: byte 1B becomes the four
    // characters \x1B, and byte 07 becomes \x07. The printable bytes between them stay.
    EXPECT_EQ(error, "TARVELL_TERMINAL_GRAPHICS must be auto, braille, sixel or kitty, not \"\\x1B]0;owned\\x07\"");
}

} // namespace
} // namespace tarvell
