/*
 * Turns the machine's key, cursor, text and tick services into plain calls. Direct console input
 * splits a key's code into bytes: console_key hands them out one at a time, and wait_console_key
 * and wait_ticks_or_key read through it with the caller's ConsoleInput. The other key calls go
 * straight to the machine and do not see a byte still pending there.
 */
#include "screenlib/console.hpp"

namespace tarvell {

std::int16_t console_key(Machine& machine, ConsoleInput& input)
{
    // The pending byte goes out before the machine is asked, so a scan code directly follows its 0
    // even when more keys wait.
    if (input.pending_byte >= 0) {
        const std::int16_t byte = input.pending_byte;
        input.pending_byte = -1;
        return byte;
    }
    if (!machine.key_waiting(0))
        return 0;
    const KeyCode code = machine.take_key().code;
    if (key_character(code) == 0 && key_scan_code(code) != 0)
        input.pending_byte = key_scan_code(code);
    return key_character(code);
}

std::int16_t wait_console_key(Machine& machine, ConsoleInput& input)
{
    for (;;) {
        // Blocks only when no byte is pending: an arrow key gives 0 on the first pass, and its
        // scan code must come on the second without another key.
        if (input.pending_byte < 0)
            machine.key_waiting(-1);
        const std::int16_t byte = console_key(machine, input);
        if (byte != 0)
            return byte;
    }
}

std::uint8_t wait_character_key(Machine& machine)
{
    for (;;) {
        const std::uint8_t character = key_character(machine.take_key().code);
        if (character != 0)
            return character;
    }
}

std::uint16_t key_ready(Machine& machine)
{
    if (!machine.key_waiting(0))
        return 0;
    return machine.keyboard().peek().code;
}

std::int16_t key_waiting(Machine& machine)
{
    return machine.key_waiting(-1) ? 1 : 0;
}

std::uint16_t read_key(Machine& machine)
{
    return machine.take_key().code;
}

std::int16_t last_text_row(Machine&)
{
    return TEXT_ROWS - 1;
}

void cursor_on(Machine& machine)
{
    machine.show_cursor(true);
}

void cursor_off(Machine& machine)
{
    machine.show_cursor(false);
}

void set_cursor(Machine& machine, std::int16_t column, std::int16_t row)
{
    machine.set_cursor(static_cast<std::int16_t>(column & 0xFF), static_cast<std::int16_t>(row & 0xFF));
}

void write_char(Machine& machine, std::int16_t character)
{
    machine.write_char(static_cast<std::uint8_t>(character & 0xFF));
}

void write_text(Machine& machine, const char* text)
{
    if (text == nullptr)
        return;
    for (const char* p = text; *p != '\0'; ++p)
        machine.write_char(static_cast<std::uint8_t>(*p));
}

void write_text_at(Machine& machine, std::int16_t column, std::int16_t row, const char* text)
{
    set_cursor(machine, column, row);
    write_text(machine, text);
}

namespace {

// Waits for the next change of the tick count and returns the new count.
std::uint16_t next_tick(Machine& machine, std::uint16_t last)
{
    std::uint16_t now = machine.ticks();
    // Testing for a difference, not for a larger count, lets the wrap from FFFFh to 0 end the
    // wait.
    while (now == last) {
        machine.idle(5);
        now = machine.ticks();
    }
    return now;
}

} // namespace

void wait_ticks(Machine& machine, std::int16_t n)
{
    // The first change may come at once, so n = 3 lasts between two and three full ticks or
    // longer.
    std::uint16_t last = machine.ticks();
    while (n > 0) {
        last = next_tick(machine, last);
        --n;
    }
}

std::uint16_t wait_ticks_or_key(Machine& machine, ConsoleInput& input, std::int16_t n)
{
    std::uint16_t last = machine.ticks();
    if (n <= 0)
        return last;
    for (;;) {
        last = next_tick(machine, last);
        // Counting down first means n = 1 reads no key. Bytes other than 0Dh and 20h read below
        // are dropped.
        if (--n == 0)
            return last;
        const std::int16_t byte = console_key(machine, input);
        if (byte == 0x0D || byte == 0x20)
            return static_cast<std::uint16_t>(byte);
    }
}

std::uint8_t shift_state(Machine& machine)
{
    return machine.shift_state();
}

} // namespace tarvell
