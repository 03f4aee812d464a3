#pragma once
// The size of a terminal in character cells.

namespace tarvell {

struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

} // namespace tarvell
