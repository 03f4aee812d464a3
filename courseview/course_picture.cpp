/*
 * Paints holes one plane at a time on a scratch screen and gathers the results in one large
 * bitmap. make_course_picture has to run first, because it sizes the bytes that copy_plane later
 * writes into without a bounds check. draw_hole_panel then labels, draws and copies a hole's
 * planes in turn. The scratch screen is shared, so a plane must be copied out before the next one
 * is drawn over it.
 */
#include "courseview/course_picture.hpp"

#include "screenlib/frame_buffer.hpp"
#include "screenlib/panel_font.hpp"
#include "screenlib/picture.hpp"

#include <cstdio>
#include <cstring>
#include <new>

namespace tarvell {

namespace {

// The whole bytes one plane fills in a line; planes can be moved with memcpy, without shifting
// bits, because they start on byte boundaries.
constexpr int PLANE_BYTES = PLANE_STEP_PX / 8;

// One plane of a hole on the scratch screen: the label at the top, the
// frame and the cells below it, the cells where the editor puts them.
void draw_plane(FrameBuffer& screen, const char* label, const std::int16_t (&codes)[GRID_COLUMNS][GRID_ROWS],
                const std::uint16_t (*cell_pictures)[PICTURE_WORDS], int code_count)
{
    clear_screen(screen);
    draw_text(screen, label, 0, 0);
    draw_box(screen, 0, LABEL_HEIGHT_PX, GRID_FRAME_RIGHT_PX, LABEL_HEIGHT_PX + GRID_FRAME_BOTTOM_PX, PIXEL_SET);
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            const std::int16_t code = codes[x][y];
            const std::int16_t left = cell_left_px(x);
            const auto top = static_cast<std::int16_t>(LABEL_HEIGHT_PX + cell_top_px(y));
            // Codes are signed and may be damaged, so both ends are tested before one serves as an
            // index.
            if (code >= 0 && code < code_count)
                put_picture(screen, cell_pictures[code], left, top);
            else
                draw_unknown_code(screen, left, top);
        }
    }
}

// Copies the panel's lines of a plane from the scratch screen into the
// picture with their top left pixel at (x_px, y_px), x_px a multiple of 8.
void copy_plane(const FrameBuffer& screen, CoursePicture& picture, std::int32_t x_px, std::int32_t y_px)
{
    for (int y = 0; y < PANEL_HEIGHT_PX; ++y) {
        // Picture lines lie one after another, while a screen line's place is asked of
        // video_offset. The factors are widened before multiplying so that a large picture's
        // offset is not computed in 32 bits.
        std::uint8_t* line =
            &picture.bytes[static_cast<std::size_t>(y_px + y) * static_cast<std::size_t>(picture.line_bytes)];
        std::memcpy(line + x_px / 8, &screen.bytes[static_cast<std::size_t>(video_offset(0, y))], PLANE_BYTES);
    }
}

} // namespace

bool make_course_picture(const CourseLayout& layout, CoursePicture& picture)
{
    picture.width_px = layout.width_px;
    picture.height_px = layout.height_px;
    // Relies on a width that is a multiple of 8: 1016 pixels give 127 bytes, and a remainder would
    // be dropped.
    picture.line_bytes = layout.width_px / 8;
    try {
        // assign also clears a picture used before, so places no panel covers stay unlit. After a
        // false return the sizes are set but the bytes do not match them.
        picture.bytes.assign(static_cast<std::size_t>(picture.line_bytes) * static_cast<std::size_t>(layout.height_px),
                             0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void panel_label(char* label, std::int32_t hole_number, std::int16_t par, PlaneChoice planes, std::int32_t plane)
{
    // With both planes shown, the second needs no hole number, as the first stands beside it. Hole
    // 3, par 4 gives "Hole 3  Par 4  terrain" and then "slope". The longest possible label is 37
    // characters, within LABEL_BYTES.
    if (planes == PlaneChoice::BOTH && plane == 1)
        std::snprintf(label, LABEL_BYTES, "slope");
    else if (planes == PlaneChoice::TERRAIN)
        std::snprintf(label, LABEL_BYTES, "Hole %d  Par %d", static_cast<int>(hole_number), static_cast<int>(par));
    else
        std::snprintf(label, LABEL_BYTES, "Hole %d  Par %d  %s", static_cast<int>(hole_number), static_cast<int>(par),
                      planes == PlaneChoice::BOTH ? "terrain" : "slope");
}

void draw_hole_panel(CoursePicture& picture, const CourseLayout& layout, std::int32_t i, std::int32_t hole_number,
                     const HoleMap& hole, PlaneChoice planes, const CellPictures& pictures, FrameBuffer& screen)
{
    char label[LABEL_BYTES];
    const PanelOrigin panel = panel_origin(layout, i);
    for (std::int32_t p = 0; p < layout.planes; ++p) {
        panel_label(label, hole_number, hole.par, planes, p);
        // layout.planes and planes must agree: with SLOPE alone, plane 0 is already the slope.
        const bool slope = planes == PlaneChoice::SLOPE || (planes == PlaneChoice::BOTH && p == 1);
        if (slope)
            draw_plane(screen, label, hole.slope, pictures.slope, SLOPE_CODES);
        else
            draw_plane(screen, label, hole.terrain, pictures.terrain, TERRAIN_CODES);
        copy_plane(screen, picture, panel.x_px + p * PLANE_STEP_PX, panel.y_px);
    }
}

void draw_unknown_code(FrameBuffer& screen, std::int16_t left, std::int16_t top)
{
    constexpr int INSET = 1;
    constexpr int SIDE = CELL_SIZE_PX - 2 * INSET;
    const auto x1 = static_cast<std::int16_t>(left + INSET);
    const auto y1 = static_cast<std::int16_t>(top + INSET);
    // Box corners are inclusive, hence the - 1. The whole cell is cleared first, then the box is
    // drawn one pixel inside it.
    fill_box(screen, left, top, static_cast<std::int16_t>(left + CELL_SIZE_PX - 1),
             static_cast<std::int16_t>(top + CELL_SIZE_PX - 1), PIXEL_CLEAR);
    draw_box(screen, x1, y1, static_cast<std::int16_t>(x1 + SIDE - 1), static_cast<std::int16_t>(y1 + SIDE - 1),
             PIXEL_SET);
    // One step down per k, one pixel on each diagonal, from the box's top corners to its bottom
    // ones.
    for (int k = 0; k < SIDE; ++k) {
        plot_pixel(screen, static_cast<std::int16_t>(x1 + k), static_cast<std::int16_t>(y1 + k), PIXEL_SET);
        plot_pixel(screen, static_cast<std::int16_t>(x1 + SIDE - 1 - k), static_cast<std::int16_t>(y1 + k), PIXEL_SET);
    }
}

} // namespace tarvell
