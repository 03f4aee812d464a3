#pragma once
// Where everything lies in a course picture, in source pixels (one a
// screen pixel, before the pixel shape and the scale): the panels of the
// holes in rows of a few across, each panel a label line over one grid or
// two side by side, each grid laid out as the editor lays out its own.

#include "courseview/courseview_options.hpp"
#include "holes/cell_layout.hpp"

#include <cstdint>

namespace tarvell {

// A grid with its frame, as on the editor's screen: 482 x 162.
inline constexpr int GRID_WIDTH_PX = GRID_FRAME_RIGHT_PX + 1;
inline constexpr int GRID_HEIGHT_PX = GRID_FRAME_BOTTOM_PX + 1;
// The label line (the panel font's 9 rows) and the room under it.
inline constexpr int LABEL_HEIGHT_PX = 12;
// From a panel's top left to its second grid: whole bytes, so that a
// plane is copied into the picture byte by byte.
inline constexpr int PLANE_STEP_PX = 496;
inline constexpr int PANEL_HEIGHT_PX = LABEL_HEIGHT_PX + GRID_HEIGHT_PX;
// Panel to panel across: a plane step for each grid and this much more,
// so that the holes stand further apart than the two planes of one hole.
inline constexpr int PANEL_SPACING_PX = 16;
inline constexpr int PANEL_GAP_Y_PX = 18;
inline constexpr int PICTURE_MARGIN_PX = 8;

struct CourseLayout {
    std::int32_t panels = 0;
    std::int32_t columns = 0; // panels across (fewer than asked when there are fewer holes)
    std::int32_t rows = 0;
    std::int32_t planes = 1;    // grids a panel
    std::int32_t step_x_px = 0; // panel to panel across
    std::int32_t step_y_px = 0; // panel to panel down
    std::int32_t width_px = 0;  // of the whole source picture; a multiple of 8
    std::int32_t height_px = 0;
};

// The layout of panels panels (at least 1) with these options.
CourseLayout lay_out_course(std::int32_t panels, const CourseviewOptions& options);

// Top left source pixel of panel i (from 0, row by row).
struct PanelOrigin {
    std::int32_t x_px;
    std::int32_t y_px;
};
PanelOrigin panel_origin(const CourseLayout& layout, std::int32_t i);

// Top left source pixel of the grid frame of plane p (0 left) of panel i;
// cell (x, y) of it starts at (cell_left_px(x), cell_top_px(y)) from there.
PanelOrigin grid_origin(const CourseLayout& layout, std::int32_t i, std::int32_t p);

// The size of the written picture: the source picture with each pixel
// shaped and scaled.
struct PictureSize {
    std::int64_t width_px;
    std::int64_t height_px;
};
PictureSize shown_size(std::int64_t width_px, std::int64_t height_px, PixelShape shape, int scale);

} // namespace tarvell
