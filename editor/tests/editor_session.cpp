/*
 * Builds picture and course files in memory and drives a whole editor run from queued input. The
 * typing, pressing and mouse methods only put events on the host's queue, so the editor sees them
 * once run hands it control, in the order they were queued. Afterwards the readers compare the
 * screen with a blank one on which the program's own drawing routines put the expected text or
 * picture, or match console cells against glyphs drawn the same way.
 */
#include "editor/tests/editor_session.hpp"

#include "screenlib/frame_buffer.hpp"
#include "screenlib/panel_font.hpp"
#include "screenlib/picture.hpp"
#include "course/tests/record_bytes.hpp"
#include "platform/testing/screen_pixels.hpp"
#include "platform/video_console.hpp"

#include <array>
#include <fstream>
#include <iterator>

namespace tarvell::editor_testing {

namespace {

void put_word(std::vector<std::uint8_t>& bytes, std::uint16_t word)
{
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
}

} // namespace

// Each row is three words: the width 16, then one word for each 8 pixels. Row 2 of picture 3 holds
// 3 * 16 + 2 = 0x32 and 0x83, so the second value alone tells the first 16 pictures apart.
std::vector<std::uint8_t> stand_in_picture_file(int count)
{
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < count; ++k) {
        for (int row = 0; row < 16; ++row) {
            put_word(bytes, 16);
            put_word(bytes, static_cast<std::uint16_t>((k * 16 + row) & 0xFF));
            put_word(bytes, static_cast<std::uint16_t>(0x80 | k));
        }
        // A zero where the next row's width would stand ends the picture.
        put_word(bytes, 0);
    }
    return bytes;
}

std::vector<std::uint8_t> picture_file_bytes()
{
#ifdef TARVELL_PICTURE_FILE
    std::ifstream in(TARVELL_PICTURE_FILE, std::ios::binary);
    if (in)
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
#endif
    return stand_in_picture_file(16);
}

// Records follow each other with no header or separator, so a hole's place in the list alone fixes
// its offset.
std::vector<std::uint8_t> course_bytes(const std::vector<HoleMap>& holes)
{
    std::vector<std::uint8_t> bytes;
    for (const HoleMap& hole : holes) {
        const testing::Bytes record = testing::record_bytes_of(hole);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

HoleMap plain_hole(std::int16_t par)
{
    HoleMap hole{};
    make_new_hole(hole);
    hole.par = par;
    return hole;
}

HoleMap complete_hole(std::int16_t par)
{
    HoleMap hole = plain_hole(par);
    hole.terrain[1][1] = TERRAIN_TEE;
    for (int x = 4; x <= 6; ++x)
        for (int y = 4; y <= 6; ++y)
            hole.terrain[x][y] = TERRAIN_GREEN_RING;
    // Must follow the loops, which lay ring on the centre cell too.
    hole.terrain[5][5] = TERRAIN_GREEN;
    hole.slope[5][5] = SLOPE_CUP;
    return hole;
}

KeyCode named(NamedKey key, std::uint8_t shift_state)
{
    return pc_named_key_code(key, shift_state);
}

EditorSession::EditorSession(bool with_pictures)
{
    if (with_pictures)
        testing::ScratchDirectory::write_file(PICTURE_FILE_NAME, picture_file_bytes());
}

void EditorSession::type(const std::string& text, std::uint8_t shift_state)
{
    host.queue_text(text, shift_state);
}

void EditorSession::press(KeyCode key, std::uint8_t shift_state)
{
    host.queue_key(key, shift_state);
}

void EditorSession::press(NamedKey key, std::uint8_t shift_state, int times)
{
    for (int i = 0; i < times; ++i)
        host.queue_key(named(key, shift_state), shift_state);
}

// Queues the horizontal keys before the vertical ones: (-3, 2) gives LEFT three times, then DOWN
// twice. A zero distance picks RIGHT or DOWN but presses it no times.
void EditorSession::move(int dx, int dy, std::uint8_t shift_state)
{
    press(dx < 0 ? NamedKey::LEFT : NamedKey::RIGHT, shift_state, dx < 0 ? -dx : dx);
    press(dy < 0 ? NamedKey::UP : NamedKey::DOWN, shift_state, dy < 0 ? -dy : dy);
}

void EditorSession::leave()
{
    press(NamedKey::ESC);
    type("y");
}

void EditorSession::click(int x, int y)
{
    host.queue_mouse(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), MOUSE_LEFT);
    host.queue_mouse(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
}

void EditorSession::drag(const std::vector<std::pair<int, int>>& points)
{
    for (const auto& [x, y] : points)
        host.queue_mouse(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), MOUSE_LEFT);
    // The release repeats the last point with no button down; an empty list has no last point and
    // queues nothing.
    if (!points.empty())
        host.queue_mouse(static_cast<std::int16_t>(points.back().first),
                         static_cast<std::int16_t>(points.back().second), 0);
}

int EditorSession::run(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"vendrall"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // The closing null pointer is left out of argc: one argument makes three entries and an argc
    // of 2. The pointers borrow from arguments, which outlives the call.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;
    status = run_program(machine, [&] { return run_editor(machine, state, argc, argv.data()); });
    return status;
}

FrameBuffer EditorSession::screen_without_mark()
{
    FrameBuffer screen = machine.video();
    // Toggling the cell's 16 x 16 pixels a second time undoes the mark, on a copy of the screen.
    // If the mark were off, this would draw it instead.
    fill_box(screen, cell_left_px(state.cursor_x), cell_top_px(state.cursor_y),
             static_cast<std::int16_t>(cell_left_px(state.cursor_x) + 15),
             static_cast<std::int16_t>(cell_top_px(state.cursor_y) + 15), PIXEL_TOGGLE);
    return screen;
}

std::string console_text(const FrameBuffer& screen, int row, int first_column, int columns)
{
    // The glyphs as the console draws them, taken from a scratch screen.
    static const std::array<std::array<std::uint8_t, 8>, 256> glyphs = [] {
        FrameBuffer scratch;
        std::array<std::array<std::uint8_t, 8>, 256> table{};
        for (int c = 0; c < 256; ++c) {
            video_console_draw_cell(scratch, 0, 0, static_cast<std::uint8_t>(c));
            for (int j = 0; j < 8; ++j)
                table[c][j] = scratch.bytes[video_offset(0, j)];
        }
        return table;
    }();
    std::string text;
    for (int column = first_column; column < first_column + columns; ++column) {
        std::array<std::uint8_t, 8> cell{};
        for (int j = 0; j < 8; ++j)
            cell[j] = screen.bytes[video_offset(8 * column, 8 * row + j)];
        // Doubles as the "nothing found yet" value that keeps the search going. Codes run from 32
        // to 287 modulo 256, so 0 to 31 are tried last.
        char found = '\x01';
        // Printable characters first, so a blank cell reads as a space.
        for (int c = 32; c < 32 + 256 && found == '\x01'; ++c) {
            if (glyphs[c % 256] == cell)
                found = static_cast<char>(c % 256);
        }
        text += found;
    }
    return text;
}

bool shows_panel_text(const FrameBuffer& screen, const char* text, int x, int y)
{
    FrameBuffer expected{};
    draw_text(expected, text, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    const int length = static_cast<int>(std::char_traits<char>::length(text));
    // Only the text's own rectangle is compared, so trailing spaces in text demand blank cells: 12
    // characters at x 496 cover pixels 496 to 591.
    return testing::same_pixels(screen, expected, x, y, x + 8 * length - 1, y + PANEL_GLYPH_ROWS - 1);
}

bool cell_shows(const FrameBuffer& screen, int x, int y, const std::uint16_t* picture)
{
    FrameBuffer expected{};
    put_picture(expected, std::span<const std::uint16_t>(picture, PICTURE_WORDS), cell_left_px(x), cell_top_px(y));
    return testing::same_pixels(screen, expected, cell_left_px(x), cell_top_px(y), cell_left_px(x) + 15,
                                cell_top_px(y) + 15);
}

std::vector<std::uint16_t> file_picture(EditorSession& session, int k)
{
    // Starts as zeros, so words the load does not write stay 0.
    std::vector<std::uint16_t> words(PICTURE_WORDS, 0);
    load_picture(session.files, PICTURE_FILE_NAME, static_cast<std::int16_t>(k), words);
    return words;
}

} // namespace tarvell::editor_testing
