// What the editor draws over a screen that already shows something: the
// file name area is written whole, and the legend pictures are OR-ed, so
// that pictures larger than their rows (another picture file) all show and
// lit pixels under them stay lit.

#include "editor/tests/editor_session.hpp"

#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace tarvell::editor_testing {
namespace {

using testing::lit;
using testing::lit_count;
using testing::ScratchDirectory;

TEST(FileNameRedraw, AShorterNameOrNoneErasesTheLongerOne)
{
    EditorSession session;
    FrameBuffer& screen = session.machine.video();
    struct Step {
        const char* name;
        const char* shown;
    };
    const Step steps[] = {{"spring-championship.dat", "spring-cham>"}, {"a.dat", "a.dat       "}, {"", "            "}};
    for (const Step& step : steps) {
        std::strcpy(session.state.edited.course_file_name, step.name);
        show_file_name(session.machine, session.state);
        EXPECT_TRUE(shows_panel_text(screen, step.shown, 496, 190)) << '"' << step.name << '"';
        EXPECT_EQ(lit_count(screen, 592, 182, 639, 199), 0) << "nothing right of the area";
    }
}

// Pictures of 16 x 23 pixels (the most a 70-word array holds at that
// width): each reaches 3 lines into the next legend row, where the next
// picture's rows have the other pattern, so only OR-ing shows both.
constexpr int PICTURE_ROWS = 23;

std::uint8_t picture_byte(int k, int row, int half)
{
    const bool odd = (k + row) % 2 != 0;
    return half == 0 ? (odd ? 0xAA : 0x55) : (odd ? 0xF0 : 0x0F);
}

std::vector<std::uint8_t> tall_picture_file()
{
    std::vector<std::uint8_t> bytes;
    const auto word = [&](int value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    for (int k = 0; k < 16; ++k) {
        for (int row = 0; row < PICTURE_ROWS; ++row) {
            word(16);
            word(picture_byte(k, row, 0));
            word(picture_byte(k, row, 1));
        }
        word(0);
    }
    return bytes;
}

bool picture_pixel(int k, int row, int column)
{
    return (picture_byte(k, row, column / 8) & (0x80 >> (column % 8))) != 0;
}

struct LegendCase {
    const char* what;
    const char* keys_before;   // to the view
    std::vector<int> pictures; // of the file, one per legend row
};

void PrintTo(const LegendCase& c, std::ostream* out)
{
    *out << c.what;
}

class LegendPictures : public ::testing::TestWithParam<LegendCase> {};

// The legend column right of the texts, x 584 to 639, down to the prompt
// row: on the cleared screen of a view it shows every picture OR-ed; drawn
// again (after "*") over lit pixels, it keeps them lit.
TEST_P(LegendPictures, AreOredOverWhatIsThere)
{
    const LegendCase& c = GetParam();
    EditorSession session(false);
    ScratchDirectory::write_file(PICTURE_FILE_NAME, tall_picture_file());
    session.type(c.keys_before);
    session.type("*4");
    session.press(NamedKey::ENTER);
    FrameBuffer first{};
    session.host.on_key_wait = [&](Machine& machine) {
        if (session.host.keys_left() != 3) // "*", "4" and Enter to come
            return;
        first = machine.video();
        for (int y = 0; y <= 183; ++y)
            for (int x = 584; x <= 639; ++x)
                testing::light(machine.video(), x, y);
    };
    session.run();
    ASSERT_EQ(session.host.keys_left(), 0u);

    for (int y = 0; y <= 183; ++y)
        for (int x = 584; x <= 639; ++x) {
            bool shown = false;
            for (std::size_t row = 0; row < c.pictures.size(); ++row) {
                const int picture_row = y - 20 * static_cast<int>(row);
                if (picture_row >= 0 && picture_row < PICTURE_ROWS && x >= 600 && x < 616)
                    shown = shown || picture_pixel(c.pictures[row], picture_row, x - 600);
            }
            ASSERT_EQ(lit(first, x, y), shown) << "pixel (" << x << ", " << y << ") on the cleared screen";
        }
    EXPECT_EQ(lit_count(session.machine.video(), 584, 0, 639, 183), 56 * 184) << "lit pixels cleared";
}

INSTANTIATE_TEST_SUITE_P(Views, LegendPictures,
                         ::testing::Values(LegendCase{"Terrain", "", {0, 1, 2, 3, 4, 5, 6, 8, 9}},
                                           LegendCase{"Slope", " ", {10, 11, 12, 13, 14, 15}}),
                         [](const auto& test) { return std::string(test.param.what); });

} // namespace
} // namespace tarvell::editor_testing
