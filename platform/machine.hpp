#pragma once
// The machine the programs run on, in place of DOS and the BIOS: video
// memory, the keyboard buffer and shift state, the tick counter, the console
// with its cursor, line input and the files. A host feeds it keys and shows
// its screen; tests build one on an in-memory host and read it back.

#include "platform/file_system.hpp"
#include "platform/host.hpp"
#include "platform/keyboard_buffer.hpp"
#include "platform/video_memory.hpp"

#include <cstdint>

namespace tarvell {

// Where console text goes: to the host's text stream (the console
// programs), or drawn into video memory (the graphics programs).
enum class ConsoleKind { TEXT, GRAPHICS };

inline constexpr int TEXT_COLUMNS = 80;
inline constexpr int TEXT_ROWS = 25;
inline constexpr int TICK_MS = 55;

// Thrown by Machine::halt to end a program from inside a wait; caught by
// run_program, so a program's run still returns its exit status.
struct MachineHalt {
    int status;
};

class Machine {
public:
    Machine(Host& host, FileSystem& files, ConsoleKind console_kind);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Host& host() { return *host_; }
    FileSystem& files() { return *files_; }
    ConsoleKind console_kind() const { return console_kind_; }

    // --- state the hosts and the screen library read and write ---
    FrameBuffer video;
    KeyboardBuffer keyboard;
    std::int16_t cursor_column = 0; // console cursor, 0..79
    std::int16_t cursor_row = 0;    // 0..24
    bool cursor_visible = true;
    std::uint8_t last_key_shift_state = SHIFT_NUM_LOCK;
    // Set when console text has been written since the last key wait.
    bool text_since_key_wait = false;
    // Whether line input shows what is typed (off when input is a pipe).
    bool echo_line_input = true;
    // Second byte of a key without a character, for direct console input.
    std::int16_t pending_console_byte = -1;

    // --- keyboard ---
    // 1 when a key is waiting (a key of code 0000h included); when none is,
    // lets the host wait up to timeout_ms for one first.
    bool key_waiting(int timeout_ms = TICK_MS);
    // Removes and returns the oldest key, waiting for one as long as needed.
    KeyEntry take_key();
    // The shift-state byte, from the host.
    std::uint8_t shift_state();

    // --- time ---
    // The tick counter, about 18.2 ticks a second, wrapping at 16 bits.
    std::uint16_t ticks();
    // Sleeps about ms milliseconds.
    void idle(int ms);

    // --- console ---
    // One character at the cursor, as it is (the console's own output).
    void write_char(std::uint8_t character);
    // The program's standard output, byte for byte: on a text console to the
    // host's terminal or pipe, on the graphics screen through write_char.
    void write_output(const char* text);
    // Formatted console text; output longer than 1 KB is cut.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void write_error(const char* text);
    // Reads one line from the keyboard into buffer (at most size - 1
    // characters and a NUL), echoing it; Backspace erases, Enter ends and is
    // not stored. Returns 1 when the line as it stands at Enter fits, 0 when
    // it is longer (buffer then holds its first size - 1 characters).
    std::int16_t read_line(char* buffer, std::int16_t size);

    // Ends the running program with this exit status (and a line on
    // standard error when message is given).
    [[noreturn]] void halt(int status, const char* message = nullptr);

private:
    Host* host_;
    FileSystem* files_;
    ConsoleKind console_kind_;
    std::uint64_t start_us_;
};

// Runs a program's body on the machine and returns the exit status the
// process ends with: the program's, also when the machine halted it, unless
// the host failed at something it was asked for; tells the host the program
// has ended.
template <typename Body>
int run_program(Machine& machine, Body&& body)
{
    int status = 0;
    try {
        status = body();
    } catch (const MachineHalt& halt) {
        status = halt.status;
    }
    machine.host().program_ended(machine, status);
    return machine.host().exit_status(status);
}

} // namespace tarvell
