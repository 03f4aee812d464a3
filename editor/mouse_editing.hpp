#pragma once
// The editor's mouse: a press on a grid cell moves the cursor there; moving
// on with the left button held paints the view's last painting letter at
// every cell the pointer enters, by that letter's rules, as if it were
// typed there (the cursor follows); a press on a legend entry paints its
// letter at the cursor, as its key does. Everything else does nothing. The
// cell under a pixel comes from the screen's layout; the host gives only
// pixels and buttons.

#include "platform/mouse_queue.hpp"

#include <cstdint>

namespace tarvell {

struct Editor;
class Machine;

struct MouseEditing {
    std::uint8_t buttons = 0; // as the last event left them
    bool dragging = false;    // the left button went down on the grid
    // The cell the drag is in; -1 while the pointer is off the grid.
    std::int16_t drag_x = -1;
    std::int16_t drag_y = -1;
    // The last painting letter typed (or clicked in the legend) in each
    // view; 0 before one.
    std::uint8_t terrain_letter = 0;
    std::uint8_t slope_letter = 0;
};

// The grid cell under pixel (px, py): 1, with the cell, when there is one.
std::int16_t cell_under_pixel(std::int16_t px, std::int16_t py, std::int16_t& x, std::int16_t& y);
// The letter of the legend entry of the current view under pixel (px, py),
// or 0 when there is none.
std::uint8_t legend_letter_under_pixel(const Editor& state, std::int16_t px, std::int16_t py);

// Remembers a typed character when it is a painting letter of the view.
void note_typed_letter(Editor& state, std::uint8_t character);
// Acts on one mouse event.
void take_mouse(Machine& machine, Editor& state, const MouseEvent& event);
// A key ends a drag: the mouse events a question drops may hold its
// release, so the button counts as up until the next event says.
inline void end_drag(MouseEditing& mouse)
{
    mouse.buttons = 0;
    mouse.dragging = false;
}
// Whether a drag is under way (its paints are one change until it ends).
inline bool drag_open(const MouseEditing& mouse)
{
    return mouse.dragging;
}

} // namespace tarvell
