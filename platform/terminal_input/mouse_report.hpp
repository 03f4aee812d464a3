#pragma once
// The terminal's mouse reports in xterm's SGR form (mouse mode 1006), which
// the terminal host asks for with modes 1000 and 1002 (presses, releases,
// and moves while a button is held): CSI < b ; column ; row M for a press
// or a move, and the same ending in m for a release. Columns and rows count
// from 1; the report gives the buttons held after it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvell {

// What the terminal host writes to start and stop the reports; both are
// written on every way in and out, as the terminal's other modes are.
inline constexpr std::string_view MOUSE_REPORTS_ON = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
inline constexpr std::string_view MOUSE_REPORTS_OFF = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

struct TerminalMouseReport {
    int column = 0;           // from 0
    int row = 0;              // from 0
    std::uint8_t buttons = 0; // MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE held after it
    // How many keys the decoder had given before it, so that a host can
    // keep the order of keys and reports.
    std::size_t keys_before = 0;
};

// Reads the parameters of an SGR report (the bytes between CSI and the
// final byte, starting with "<") given the buttons held before it; false
// for a report that is not one or says nothing a program uses (the wheel).
bool read_sgr_mouse_report(const std::uint8_t* parameters, int count, std::uint8_t final_byte, std::uint8_t held_before,
                           TerminalMouseReport& report);

} // namespace tarvell
