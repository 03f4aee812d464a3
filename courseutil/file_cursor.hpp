#pragma once
// The cursor of the file pane: a page and a row 0..9, designating catalogue
// entry page * 10 + row, moved by the arrow keys' scan codes.

#include "platform/keys/key_code.hpp"

#include <cstdint>

namespace tarvell {

struct FileCursor {
    std::int16_t page;
    std::int16_t row;
};

// The catalogue entry the cursor designates.
std::int16_t cursor_entry(const FileCursor& cursor);

// Moves the cursor for one key's scan code over a catalogue of count
// entries (other scan codes change nothing). Returns 1 when the file pane
// must be drawn again, 0 when at most the marker moves.
std::int16_t move_file_cursor(FileCursor& cursor, std::uint8_t scan_code, std::int16_t count);

} // namespace tarvell
