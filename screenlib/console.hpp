#pragma once
// Keyboard, console, cursor and timer services: the screen library's thin
// layer over the machine. Each call is one machine service or a short loop
// around one; the only state, the second byte of a key read through direct
// console input, lives in a ConsoleInput that the caller keeps.

#include "platform/machine/machine.hpp"

#include <cstdint>

namespace tarvell {

// Direct console input as DOS gives it: a key without a character comes as
// two bytes, 0 and then its scan code, and the second waits here until it
// is read. A fresh ConsoleInput has nothing waiting; keep one for as long as
// the keys read through it belong together (a program keeps one in its
// state).
struct ConsoleInput {
    std::int16_t pending_byte = -1; // the scan code still to come, -1 none
};

// The next console byte without waiting, 0 when none. A key without a
// character gives 0 and then its scan code.
std::int16_t console_key(Machine& machine, ConsoleInput& input);
// Waits for a nonzero console byte (1..255); for a key without a character
// that is its scan code.
std::int16_t wait_console_key(Machine& machine, ConsoleInput& input);

// The character of the next key that types one, without echo; keys without
// a character (arrows, function keys) are passed over. Unlike
// wait_console_key, a key's scan code never stands in for a character, so
// Shift+F6 (scan code 59h) cannot answer "Y" to a question.
std::uint8_t wait_character_key(Machine& machine);

// The waiting key's code without removing it, 0 when none waits. A key of
// code 0000h cannot be told from none here: loops that wait use
// key_waiting instead.
std::uint16_t key_ready(Machine& machine);
// 1 when a key waits, a key of code 0000h included. When none does, the host
// waits for one first (blocking on its events, so a waiting program uses no
// processor time); 0 only when a host gives up without a key.
std::int16_t key_waiting(Machine& machine);
// Waits for a key and removes it from the buffer.
std::uint16_t read_key(Machine& machine);

// Number of text rows minus one (24).
std::int16_t last_text_row(Machine& machine);

void cursor_on(Machine& machine);
void cursor_off(Machine& machine);
// Only the low byte of each argument is used.
void set_cursor(Machine& machine, std::int16_t column, std::int16_t row);
void write_char(Machine& machine, std::int16_t character);
void write_text(Machine& machine, const char* text);
void write_text_at(Machine& machine, std::int16_t column, std::int16_t row, const char* text);

// Waits until the tick count has changed n times (n of 0 or less: returns).
void wait_ticks(Machine& machine, std::int16_t n);
// The same, looking at the console once at each change but the last: returns
// 0Dh or 20h when one of them ended the wait, otherwise the last tick count.
std::uint16_t wait_ticks_or_key(Machine& machine, ConsoleInput& input, std::int16_t n);

// The shift-state byte: bit 0 right Shift, bit 1 left Shift, bit 2 Ctrl,
// bit 3 Alt, bit 4 Scroll Lock, bit 5 Num Lock, bit 6 Caps Lock.
std::uint8_t shift_state(Machine& machine);

} // namespace tarvell
