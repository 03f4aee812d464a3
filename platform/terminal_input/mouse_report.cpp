/*
 * Turns the parameters of an SGR mouse report into a cell counted from 0 and the set of buttons
 * held after it. Nothing is remembered between calls: the caller passes in the buttons held
 * before. On false the report is left untouched, and keys_before is not set here.
 */
#include "platform/terminal_input/mouse_report.hpp"

#include "platform/mouse_queue.hpp"

namespace tarvell {

namespace {

constexpr long MOTION = 32;
constexpr long WHEEL = 64;
constexpr long LARGEST = 100000;

// The button field's bits: 0 left, 1 middle, 2 right, 3 none.
std::uint8_t button_bit(long button)
{
    switch (button & 3) {
    case 0: return MOUSE_LEFT;
    case 1: return MOUSE_MIDDLE;
    case 2: return MOUSE_RIGHT;
    default: return 0;
    }
}

} // namespace

bool read_sgr_mouse_report(const std::uint8_t* parameters, int count, std::uint8_t final_byte, std::uint8_t held_before,
                           TerminalMouseReport& report)
{
    if (count < 1 || parameters[0] != '<' || (final_byte != 'M' && final_byte != 'm'))
        return false;
    long values[3] = {-1, -1, -1};
    int index = 0;
    for (int i = 1; i < count; ++i) {
        const std::uint8_t byte = parameters[i];
        if (byte >= '0' && byte <= '9') {
            long& value = values[index];
            // Minus one marks a field without digits. Once a value exceeds LARGEST, further digits
            // are ignored, so it stops at 1000009 at most and cannot overflow.
            value = value < 0 ? byte - '0' : (value > LARGEST ? value : value * 10 + (byte - '0'));
        } else if (byte == ';' && index < 2) {
            ++index;
        } else {
            return false;
        }
    }
    if (index != 2 || values[0] < 0 || values[1] < 1 || values[2] < 1 || (values[0] & WHEEL) != 0)
        return false;
    // With right held before, CSI < 0 ; 10 ; 5 M adds left to it, at column 9, row 4.
    const std::uint8_t bit = button_bit(values[0]);
    std::uint8_t held = held_before;
    if (final_byte == 'm')
        held = static_cast<std::uint8_t>(held & ~bit);
    else if ((values[0] & MOTION) != 0)
        held = bit; // a move names the one button held, or none
    else
        held = static_cast<std::uint8_t>(held | bit);
    report.column = static_cast<int>(values[1] - 1);
    report.row = static_cast<int>(values[2] - 1);
    report.buttons = held;
    return true;
}

} // namespace tarvell
