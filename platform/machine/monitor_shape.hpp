#pragma once
// The shape of the old 4:3 monitor: each pixel of the 640 x 200 screen was
// 2.4 times as tall as it was wide, so 5 lines showed as 12 and the 200
// lines filled 480. Whatever stretches lines to that shape (the window's
// logical area, the terminal's images, courseview's pictures) takes each
// shown line from the source line it falls on, by the one rule here.

namespace tarvell {

inline constexpr int MONITOR_SOURCE_LINES = 5;
inline constexpr int MONITOR_SHOWN_LINES = 12;

// How many shown lines source_lines take (rounded up, so that the last
// source line always shows).
constexpr int monitor_shaped_lines(int source_lines)
{
    return (source_lines * MONITOR_SHOWN_LINES + MONITOR_SOURCE_LINES - 1) / MONITOR_SOURCE_LINES;
}

// The source line that shown line falls on.
constexpr int monitor_source_line(int shown_line)
{
    return shown_line * MONITOR_SOURCE_LINES / MONITOR_SHOWN_LINES;
}

static_assert(monitor_shaped_lines(200) == 480);
static_assert(monitor_source_line(479) == 199);

} // namespace tarvell
