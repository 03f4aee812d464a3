/*
 * Turns holes into the lines of a one-bit picture as they are asked for. CourseLines::make must
 * succeed before line is called; line maps a shown line back to its source line and has draw_row
 * refill the strip when the row of panels changes. draw_row reads and decodes each hole,
 * draw_panel draws its planes and copies them into the strip, and widen scales the strip across.
 * The record, hole and scratch screen belong to the caller and are overwritten from hole to hole.
 */
#include "courseview/course_picture.hpp"

#include "platform/text/escaped_text.hpp"
#include "platform/machine/monitor_shape.hpp"
#include "screenlib/frame_buffer.hpp"
#include "screenlib/panel_font.hpp"
#include "screenlib/picture.hpp"
#include "screenlib/picture_grid.hpp"

#include <cstdio>
#include <cstring>
#include <new>
#include <span>

namespace tarvell {

namespace {

// 496 / 8 = 62 bytes copied for each line of a plane: the 482 pixels of the grid and 14 more to
// its right.
constexpr int PLANE_BYTES = PLANE_STEP_PX / 8;
// The line before a row of panels is always blank, so the strip is drawn
// over only when the encoder is done with its last line.
static_assert(PANEL_GAP_Y_PX > 0 && PICTURE_MARGIN_PX > 0);

// One plane of a hole on the scratch screen: the label at the top, the
// frame and the cells below it, the cells where the editor puts them. A
// plane whose codes all have pictures is drawn in one call, as the editor
// draws its grid; one with a code without a picture cell by cell, each
// marker in its turn.
void draw_plane(FrameBuffer& screen, const char* label, const std::int16_t (&codes)[GRID_COLUMNS][GRID_ROWS],
                const std::uint16_t (*cell_pictures)[PICTURE_WORDS], const GridPictures& grid, int code_count)
{
    clear_screen(screen);
    draw_text(screen, label, 0, 0);
    draw_box(screen, 0, LABEL_HEIGHT_PX, GRID_FRAME_RIGHT_PX, LABEL_HEIGHT_PX + GRID_FRAME_BOTTOM_PX, PIXEL_SET);
    // Views the two-dimensional array as one run, column after column: the code of cell (x, y) is
    // at x * GRID_ROWS + y.
    const std::span<const std::int16_t> cells(&codes[0][0], std::size_t{PLANE_CELLS});
    // Codes index cell_pictures, so a single one outside 0 to code_count - 1 sends the whole plane
    // to the loop below.
    bool all_known = true;
    for (const std::int16_t code : cells)
        all_known = all_known && code >= 0 && code < code_count;
    if (all_known) {
        put_picture_grid(screen, std::span(cell_pictures, static_cast<std::size_t>(code_count)), grid, cells,
                         GRID_COLUMNS, GRID_ROWS, cell_left_px(0),
                         static_cast<std::int16_t>(LABEL_HEIGHT_PX + cell_top_px(0)), CELL_SIZE_PX);
        return;
    }
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            const std::int16_t code = codes[x][y];
            const std::int16_t left = cell_left_px(x);
            const auto top = static_cast<std::int16_t>(LABEL_HEIGHT_PX + cell_top_px(y));
            if (code >= 0 && code < code_count)
                put_picture(screen, cell_pictures[code], left, top);
            else
                draw_unknown_code(screen, left, top);
        }
    }
}

} // namespace

// plane counts only with BOTH: the second grid is labelled just "slope", since the hole and par
// already stand over the first.
void panel_label(char* label, std::int32_t hole_number, std::int16_t par, PlaneChoice planes, std::int32_t plane)
{
    if (planes == PlaneChoice::BOTH && plane == 1)
        std::snprintf(label, LABEL_BYTES, "slope");
    else if (planes == PlaneChoice::TERRAIN)
        std::snprintf(label, LABEL_BYTES, "Hole %d  Par %d", static_cast<int>(hole_number), static_cast<int>(par));
    else
        std::snprintf(label, LABEL_BYTES, "Hole %d  Par %d  %s", static_cast<int>(hole_number), static_cast<int>(par),
                      planes == PlaneChoice::BOTH ? "terrain" : "slope");
}

void draw_unknown_code(FrameBuffer& screen, std::int16_t left, std::int16_t top)
{
    constexpr int INSET = 1;
    constexpr int SIDE = CELL_SIZE_PX - 2 * INSET;
    const auto x1 = static_cast<std::int16_t>(left + INSET);
    const auto y1 = static_cast<std::int16_t>(top + INSET);
    fill_box(screen, left, top, static_cast<std::int16_t>(left + CELL_SIZE_PX - 1),
             static_cast<std::int16_t>(top + CELL_SIZE_PX - 1), PIXEL_CLEAR);
    draw_box(screen, x1, y1, static_cast<std::int16_t>(x1 + SIDE - 1), static_cast<std::int16_t>(y1 + SIDE - 1),
             PIXEL_SET);
    // Both diagonals in one pass: k = 0 sets the two top corners, k = SIDE - 1 the two bottom
    // ones.
    for (int k = 0; k < SIDE; ++k) {
        plot_pixel(screen, static_cast<std::int16_t>(x1 + k), static_cast<std::int16_t>(y1 + k), PIXEL_SET);
        plot_pixel(screen, static_cast<std::int16_t>(x1 + SIDE - 1 - k), static_cast<std::int16_t>(y1 + k), PIXEL_SET);
    }
}

// At scale 1 wide_ stays empty, because line then serves the strip itself.
bool CourseLines::make()
{
    line_bytes_ = static_cast<std::size_t>(drawing_.layout.width_px / 8);
    const auto scale = static_cast<std::size_t>(drawing_.scale);
    try {
        strip_.assign(line_bytes_ * PANEL_HEIGHT_PX, 0);
        if (scale > 1)
            wide_.assign(strip_.size() * scale, 0);
        blank_.assign(line_bytes_ * scale, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Each of the 8 pixels of a byte widened to scale pixels: scale bytes.
    for (int value = 0; value < 256; ++value) {
        for (int bit = 0; bit < 8; ++bit) {
            if ((value & (0x80 >> bit)) == 0)
                continue;
            for (std::size_t k = 0; k < scale; ++k) {
                // The pixel's place among the widened ones, counted from the left: at scale 3, bit
                // 2 becomes pixels 6, 7 and 8, so the last one falls into the second byte.
                const std::size_t wide_bit = static_cast<std::size_t>(bit) * scale + k;
                widened_[static_cast<std::size_t>(value)][wide_bit / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (wide_bit % 8));
            }
        }
    }
    return true;
}

// The pointer leads into a buffer of this object, and a line from a row of panels holds good only
// until another row is drawn. nullptr means that a hole could not be read, with the reason in
// problem_.
const std::uint8_t* CourseLines::line(int y)
{
    const int unscaled = y / drawing_.scale;
    const int source = drawing_.shape == PixelShape::CRT ? monitor_source_line(unscaled) : unscaled;
    const CourseLayout& layout = drawing_.layout;
    // Negative in the top margin. This is tested before the division, which rounds towards zero
    // and would take such a line for row 0.
    const int from_top = source - PICTURE_MARGIN_PX;
    if (from_top < 0)
        return blank_.data();
    const std::int32_t row = from_top / layout.step_y_px;
    const int in_panel = from_top % layout.step_y_px;
    if (row >= layout.rows || in_panel >= PANEL_HEIGHT_PX)
        return blank_.data();
    // The strip is kept while the row stays the same, so shown lines that repeat or follow within
    // a row cost no new reading.
    if (row != strip_row_ && !draw_row(row))
        return nullptr;
    const std::vector<std::uint8_t>& lines = drawing_.scale > 1 ? wide_ : strip_;
    return &lines[static_cast<std::size_t>(in_panel) * line_bytes_ * static_cast<std::size_t>(drawing_.scale)];
}

bool CourseLines::draw_row(std::int32_t row)
{
    const CourseLayout& layout = drawing_.layout;
    // The last row may have fewer panels than the one before, whose pictures would otherwise stay
    // at the right.
    std::memset(strip_.data(), 0, strip_.size());
    for (std::int32_t i = row * layout.columns; i < (row + 1) * layout.columns && i < layout.panels; ++i) {
        const std::int32_t n = drawing_.first_hole + i;
        if (read_course_hole(*drawing_.course, n, *drawing_.record).status != RecordStatus::WHOLE) {
            problem_ = "cannot read hole " + std::to_string(n) + " of " + quoted_text(*drawing_.course_name);
            return false;
        }
        decode_hole_record(*drawing_.record, *drawing_.hole);
        draw_panel(i, n);
    }
    if (drawing_.scale > 1)
        widen();
    strip_row_ = row;
    return true;
}

// Draws panel i's planes on the scratch screen and copies each into the
// strip at its place across.
void CourseLines::draw_panel(std::int32_t i, std::int32_t hole_number)
{
    const HoleMap& hole = *drawing_.hole;
    FrameBuffer& screen = *drawing_.screen;
    char label[LABEL_BYTES];
    const PanelOrigin panel = panel_origin(drawing_.layout, i);
    for (std::int32_t p = 0; p < drawing_.layout.planes; ++p) {
        panel_label(label, hole_number, hole.par, drawing_.planes, p);
        const bool slope = drawing_.planes == PlaneChoice::SLOPE || (drawing_.planes == PlaneChoice::BOTH && p == 1);
        if (slope)
            draw_plane(screen, label, hole.slope, drawing_.pictures->slope, drawing_.pictures->slope_grid, SLOPE_CODES);
        else
            draw_plane(screen, label, hole.terrain, drawing_.pictures->terrain, drawing_.pictures->terrain_grid,
                       TERRAIN_CODES);
        // Exact, as the margin and both steps are multiples of 8: panel 1 of a one-plane layout
        // starts at pixel 8 + 512 = 520, byte 65.
        const auto x_byte = static_cast<std::size_t>((panel.x_px + p * PLANE_STEP_PX) / 8);
        // Line by line, because video_offset decides where a screen line starts, while the strip's
        // lines follow one another at line_bytes_.
        for (int y = 0; y < PANEL_HEIGHT_PX; ++y)
            std::memcpy(&strip_[static_cast<std::size_t>(y) * line_bytes_ + x_byte],
                        &screen.bytes[static_cast<std::size_t>(video_offset(0, y))], PLANE_BYTES);
    }
}

// Each strip byte is looked up in the table from make and gives scale bytes, so wide_ is filled
// exactly to its end.
void CourseLines::widen()
{
    const auto scale = static_cast<std::size_t>(drawing_.scale);
    std::uint8_t* out = wide_.data();
    for (const std::uint8_t byte : strip_) {
        std::memcpy(out, widened_[byte].data(), scale);
        out += scale;
    }
}

} // namespace tarvell
