// Draws one screen of everything the screen library can show and waits for
// a key: the panel font's glyphs, the 16 pictures of vendrall.cg2 from the
// current directory (opaque and OR-ed), boxes and console text.

#include "screenlib/console.hpp"
#include "screenlib/frame_buffer.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/selection/host_selection.hpp"
#include "platform/machine/machine.hpp"
#include "screenlib/panel_font.hpp"
#include "screenlib/picture.hpp"

#include <array>
#include <cstdint>

namespace {

using namespace tarvell;

constexpr const char* PICTURE_FILE = "vendrall.cg2";
constexpr int PICTURE_COUNT = 16;
constexpr int GLYPHS_PER_ROW = 46;

void draw_glyphs(FrameBuffer& screen)
{
    char row[GLYPHS_PER_ROW + 1] = {};
    int in_row = 0;
    std::int16_t y = 6;
    for (int code = PANEL_FONT_FIRST; code <= PANEL_FONT_LAST; ++code) {
        row[in_row++] = static_cast<char>(code);
        if (in_row == GLYPHS_PER_ROW || code == PANEL_FONT_LAST) {
            row[in_row] = '\0';
            draw_text(screen, row, 8, y);
            y = static_cast<std::int16_t>(y + PANEL_GLYPH_ROWS + 2);
            in_row = 0;
        }
    }
}

// Each picture opaque in the top row of cells, and OR-ed over a half-lit
// cell in the row below, each in a frame like the editor's grid.
bool draw_pictures(Machine& machine)
{
    FrameBuffer& screen = machine.video();
    std::array<std::uint16_t, PICTURE_WORDS> words{};
    bool all_loaded = true;
    for (int k = 0; k < PICTURE_COUNT; ++k) {
        const auto x = static_cast<std::int16_t>(9 + 20 * k);
        draw_box(screen, static_cast<std::int16_t>(x - 1), 39, static_cast<std::int16_t>(x + 16), 56, PIXEL_SET);
        draw_box(screen, static_cast<std::int16_t>(x - 1), 63, static_cast<std::int16_t>(x + 16), 80, PIXEL_SET);
        fill_box(screen, x, 64, static_cast<std::int16_t>(x + 7), 79, PIXEL_SET);
        if (load_picture(machine.files(), PICTURE_FILE, static_cast<std::int16_t>(k), words) != 1) {
            all_loaded = false;
            continue;
        }
        put_picture(screen, words, x, 40);
        or_picture(screen, words, x, 64);
    }
    return all_loaded;
}

void draw_boxes(FrameBuffer& screen)
{
    draw_box(screen, 0, 0, 639, 199, PIXEL_SET);
    // Two filled boxes, the second toggling where they overlap.
    fill_box(screen, 488, 124, 548, 164, PIXEL_SET);
    fill_box(screen, 518, 144, 578, 184, PIXEL_TOGGLE);
    // Nested outlines around a box with a hole cleared in it.
    draw_box(screen, 584, 124, 632, 184, PIXEL_SET);
    draw_box(screen, 590, 130, 626, 178, PIXEL_SET);
    fill_box(screen, 596, 136, 620, 172, PIXEL_SET);
    fill_box(screen, 602, 146, 614, 162, PIXEL_CLEAR);
}

int run_demo(Machine& machine)
{
    clear_screen(machine.video());
    draw_glyphs(machine.video());
    const bool pictures = draw_pictures(machine);
    draw_boxes(machine.video());

    set_cursor(machine, 2, 12);
    machine.print("Console text lands on the same screen.");
    set_cursor(machine, 2, 14);
    if (pictures)
        machine.print("Pictures 0-15 of %s: opaque above, OR-ed below.", PICTURE_FILE);
    else
        machine.print("Some pictures of %s could not be loaded.", PICTURE_FILE);
    write_text_at(machine, 2, 23, "Press a key to end.");

    while (key_waiting(machine) == 0) {
    }
    read_key(machine);
    return 0;
}

} // namespace

int main()
{
    auto host = open_graphics_host(HostRequest{"screen_demo", ""});
    if (!host)
        return 1;
    HostFileSystem files;
    Machine machine(*host, files, ConsoleKind::GRAPHICS);
    return run_program(machine, [&] { return run_demo(machine); });
}
