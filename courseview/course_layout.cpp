/*
 * Works out the sizes and places of a course picture by arithmetic alone. lay_out_course fixes the
 * counts, steps and size; panel_origin and grid_origin then place panels and grids from that
 * layout, and shown_size gives the size after shaping and scaling.
 */
#include "courseview/course_layout.hpp"

#include "platform/machine/monitor_shape.hpp"

#include <algorithm>

namespace tarvell {

CourseLayout lay_out_course(std::int32_t panels, const CourseviewOptions& options)
{
    CourseLayout layout;
    layout.panels = std::max<std::int32_t>(panels, 1);
    layout.columns = std::min<std::int32_t>(std::max<std::int32_t>(options.columns, 1), layout.panels);
    // Rounds up so that a part row counts: 18 panels in 4 columns give (18 + 3) / 4 = 5 rows.
    layout.rows = (layout.panels + layout.columns - 1) / layout.columns;
    layout.planes = options.planes == PlaneChoice::BOTH ? 2 : 1;
    const std::int32_t panel_width = (layout.planes - 1) * PLANE_STEP_PX + GRID_WIDTH_PX;
    layout.step_x_px = layout.planes * PLANE_STEP_PX + PANEL_SPACING_PX;
    layout.step_y_px = PANEL_HEIGHT_PX + PANEL_GAP_Y_PX;
    const std::int32_t width = 2 * PICTURE_MARGIN_PX + (layout.columns - 1) * layout.step_x_px + panel_width;
    // Rounded up to whole bytes: one panel of one grid needs 16 + 482 = 498 pixels and gets 504.
    layout.width_px = (width + 7) / 8 * 8;
    layout.height_px = 2 * PICTURE_MARGIN_PX + (layout.rows - 1) * layout.step_y_px + PANEL_HEIGHT_PX;
    return layout;
}

PanelOrigin panel_origin(const CourseLayout& layout, std::int32_t i)
{
    return {PICTURE_MARGIN_PX + i % layout.columns * layout.step_x_px,
            PICTURE_MARGIN_PX + i / layout.columns * layout.step_y_px};
}

PanelOrigin grid_origin(const CourseLayout& layout, std::int32_t i, std::int32_t p)
{
    const PanelOrigin panel = panel_origin(layout, i);
    return {panel.x_px + p * PLANE_STEP_PX, panel.y_px + LABEL_HEIGHT_PX};
}

PictureSize shown_size(std::int64_t width_px, std::int64_t height_px, PixelShape shape, int scale)
{
    const std::int64_t shaped =
        shape == PixelShape::CRT ? monitor_shaped_lines(static_cast<int>(height_px)) : height_px;
    return {width_px * scale, shaped * scale};
}

} // namespace tarvell
