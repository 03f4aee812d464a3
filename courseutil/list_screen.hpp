#pragma once
// The list screen: the fixed texts, the file pane on the left and the
// chosen pane on the right with an arrow between them, and the cursor
// marker. Each pane shows one page of LINES_PER_PAGE lines; the pane
// geometry follows from that number.

#include "courseutil/course_catalogue.hpp"
#include "platform/machine/video_memory.hpp"

#include <cstdint>

namespace tarvell {

inline constexpr std::int16_t LINES_PER_PAGE = 10;
// The two panes: the course files found, and the chosen list.
enum class Pane : std::int16_t {
    FILES = 0,
    CHOSEN = 1,
};

inline constexpr std::int16_t LINE_SPACING_PX = 12;
inline constexpr std::int16_t FIRST_LINE_Y = 40;
inline constexpr std::int16_t FRAME_TOP_Y = 35;
inline constexpr std::int16_t FRAME_BOTTOM_Y = LINE_SPACING_PX * LINES_PER_PAGE + 45;
inline constexpr std::int16_t FILE_PANE_LEFT_X = 15;
inline constexpr std::int16_t FILE_PANE_RIGHT_X = 289;
inline constexpr std::int16_t CHOSEN_PANE_LEFT_X = 345;
inline constexpr std::int16_t CHOSEN_PANE_RIGHT_X = 619;
inline constexpr std::int16_t ARROW_X = 308;
inline constexpr std::int16_t ARROW_Y = LINE_SPACING_PX * LINES_PER_PAGE / 2 + 40;
inline constexpr std::int16_t PANE_TITLE_Y = 20;
inline constexpr std::int16_t FILE_TEXT_X = 35;
inline constexpr std::int16_t CHOSEN_TEXT_X = 365;
inline constexpr std::int16_t MARKER_X = 20;
// Where the list says that files were left out of a full catalogue.
inline constexpr std::int16_t LEFT_OUT_NOTE_X = 350;
inline constexpr std::int16_t LEFT_OUT_NOTE_Y = 178;

// Pages of a list of count entries; an empty list has one page.
constexpr std::int16_t page_count(std::int16_t count)
{
    return static_cast<std::int16_t>((count - 1) / LINES_PER_PAGE + 1);
}

// Line y of a pane's line i (0..9).
constexpr std::int16_t pane_line_y(std::int16_t line)
{
    return static_cast<std::int16_t>(FIRST_LINE_Y + LINE_SPACING_PX * line);
}

// Clears the screen and draws the title, the legend and, when the
// catalogue is full, the note on the files left out.
void draw_screen_texts(FrameBuffer& screen, const CourseCatalogue& catalogue);

// Draws both frames, the arrow, and the title and ten lines of one pane:
// Pane::FILES shows page of the catalogue's count entries, Pane::CHOSEN page
// of the count catalogue indexes in chosen. The other pane is not touched.
void draw_list_screen(FrameBuffer& screen, const CourseCatalogue& catalogue, Pane pane, std::int16_t page,
                      std::int16_t count, const std::int16_t* chosen);

// The ">" before the cursor's row (row 0..9), and its removal.
void draw_cursor_marker(FrameBuffer& screen, std::int16_t row);
void erase_cursor_marker(FrameBuffer& screen, std::int16_t row);

} // namespace tarvell
