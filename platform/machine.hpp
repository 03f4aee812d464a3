#pragma once
// The machine the programs run on, in place of DOS and the BIOS: video
// memory, the keyboard buffer and shift state, the tick counter, the console
// with its cursor, line input and the files. A host feeds it keys and shows
// its screen through the few calls made for it (screen, put_key); tests
// build one on an in-memory host and read it back.

#include "platform/file_system.hpp"
#include "platform/host.hpp"
#include "platform/keyboard_buffer.hpp"
#include "platform/mouse_queue.hpp"
#include "platform/screen_view.hpp"
#include "platform/text_layer.hpp"
#include "platform/video_console.hpp"
#include "platform/video_memory.hpp"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace tarvell {

// Where console text goes: to the host's text stream (the console
// programs), or drawn into video memory (the graphics programs).
enum class ConsoleKind { TEXT, GRAPHICS };

inline constexpr int TICK_MS = 55;

// Thrown by Machine::halt to end a program from inside a wait; caught by
// run_program, so a program's run still returns its exit status.
struct MachineHalt {
    int status;
};

// What take_input gives: a key, or a mouse event.
struct InputEvent {
    bool is_mouse = false;
    KeyEntry key;     // when !is_mouse
    MouseEvent mouse; // when is_mouse
};

// How print writes each "\n" of its text: as it is, or as carriage return
// and line feed, as the DOS C library's text streams wrote it.
enum class LineEnd { AS_WRITTEN, CR_LF };

class Machine {
public:
    // Calls host.attach and takes the settings it gives.
    Machine(Host& host, FileSystem& files, ConsoleKind console_kind);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Host& host() { return *host_; }
    FileSystem& files() { return *files_; }
    ConsoleKind console_kind() const { return console_kind_; }

    // --- what the hosts use ---
    // The screen to show: video memory and the console cursor together.
    ScreenView screen() const { return {video_, ConsoleCursor{cursor_visible_, cursor_.column, cursor_.row}}; }
    // The words on the screen, beside video memory: what the console and the
    // panel font drew, as far as it still stands (screen_text.hpp reads it).
    const TextLayer& text_layer() const { return text_layer_; }
    // Puts a key with its shift state into the keyboard buffer; false, and
    // the key is lost as on a PC, when the buffer is full.
    bool put_key(const KeyEntry& entry)
    {
        if (!keyboard_.push(entry))
            return false;
        ++keys_put_;
        return true;
    }
    // Puts a mouse event (MouseQueue), after the keys put so far; false
    // when it is lost to a full queue. A host's wait_input may return after
    // it as after a key.
    bool put_mouse(const MouseEvent& event) { return mouse_.push(event, keys_put_); }
    const KeyboardBuffer& keyboard() const { return keyboard_; }
    // The shift-state byte that came with the key taken last.
    std::uint8_t last_key_shift_state() const { return last_key_shift_state_; }
    // Whether line input shows what is typed, as the host said at attach.
    bool echo_line_input() const { return echo_line_input_; }

    // --- what the programs tell the host ---
    // The file the program works on and its place in it, for the host to
    // show (Host::set_document); the host keeps its own copy of name.
    void set_document(const char* name, std::int16_t hole, std::int16_t holes)
    {
        host_->set_document(name, hole, holes);
    }
    // Whether the document has changes not yet in its file
    // (Host::set_document_unsaved); the host is told only of a change.
    void set_document_unsaved(bool unsaved)
    {
        if (unsaved == document_unsaved_)
            return;
        document_unsaved_ = unsaved;
        host_->set_document_unsaved(unsaved);
    }
    bool document_unsaved() const { return document_unsaved_; }

    // --- video memory, which the screen library and the programs draw into ---
    FrameBuffer& video() { return video_; }
    const FrameBuffer& video() const { return video_; }

    // --- the console cursor ---
    // Where console text goes next; write_char keeps it on the screen.
    void set_cursor(std::int16_t column, std::int16_t row)
    {
        cursor_.column = column;
        cursor_.row = row;
    }
    std::int16_t cursor_column() const { return cursor_.column; }
    std::int16_t cursor_row() const { return cursor_.row; }
    // Whether the hosts show the cursor's block.
    void show_cursor(bool visible) { cursor_visible_ = visible; }
    bool cursor_visible() const { return cursor_visible_; }

    // --- keyboard ---
    // 1 when a key is waiting (a key of code 0000h included); when none is,
    // lets the host wait up to timeout_ms for one first.
    bool key_waiting(int timeout_ms = TICK_MS);
    // Removes and returns the oldest key, waiting for one as long as needed.
    KeyEntry take_key();
    // The shift-state byte, from the host.
    std::uint8_t shift_state();
    // The oldest key or mouse event, in the order they came, waiting for one
    // as long as needed. Only a program that takes this way sees the mouse:
    // take_key drops the mouse events that came before its key.
    InputEvent take_input();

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
    // Formatted console text, written as write_output writes; output longer
    // than 1 KB is cut before the line ends are widened.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void print(LineEnd line_end, const char* format, ...) __attribute__((format(printf, 3, 4)));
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
    void vprint(LineEnd line_end, const char* format, std::va_list args) __attribute__((format(printf, 3, 0)));
    // count bytes of output, as write_output writes them.
    void write_bytes(const char* bytes, std::size_t count);
    // Tells the host when console text first follows a key, and when a key
    // follows it.
    void note_text_written();

    Host* host_;
    FileSystem* files_;
    ConsoleKind console_kind_;
    std::uint64_t start_us_;
    TextLayer text_layer_;
    FrameBuffer video_{{}, TextLayerHook(&text_layer_)};
    KeyboardBuffer keyboard_;
    MouseQueue mouse_;
    // Keys put into the buffer and taken from it, since the start.
    std::uint64_t keys_put_ = 0;
    std::uint64_t keys_taken_ = 0;
    VideoConsoleCursor cursor_;
    bool cursor_visible_ = true;
    std::uint8_t last_key_shift_state_ = SHIFT_NUM_LOCK;
    bool text_since_key_wait_ = false;
    bool echo_line_input_ = true;
    bool document_unsaved_ = false;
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
