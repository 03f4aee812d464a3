#include "platform/machine/machine.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tarvell {

Machine::Machine(Host& host, FileSystem& files, ConsoleKind console_kind)
    : host_(&host), files_(&files), console_kind_(console_kind), start_us_(host.monotonic_us())
{
    echo_line_input_ = host.attach(*this).echo_line_input;
}

bool Machine::key_waiting(int timeout_ms)
{
    if (keyboard_.empty())
        host_->wait_input(*this, timeout_ms);
    return !keyboard_.empty();
}

KeyEntry Machine::take_key()
{
    while (keyboard_.empty())
        host_->wait_input(*this, -1);
    // Mouse events that came before this key were not for the one who
    // waits for it.
    mouse_.drop_before_key(keys_taken_);
    ++keys_taken_;
    KeyEntry entry = keyboard_.pop();
    last_key_shift_state_ = entry.shift_state;
    if (text_since_key_wait_) {
        text_since_key_wait_ = false;
        host_->console_text_unread(false);
    }
    return entry;
}

InputEvent Machine::take_input()
{
    for (;;) {
        if (!mouse_.empty() && mouse_.front_keys_before() <= keys_taken_) {
            InputEvent event;
            event.is_mouse = true;
            event.mouse = mouse_.front();
            mouse_.pop();
            return event;
        }
        if (!keyboard_.empty()) {
            InputEvent event;
            event.key = take_key();
            return event;
        }
        host_->wait_input(*this, -1);
    }
}

std::uint8_t Machine::shift_state()
{
    return host_->shift_state(*this);
}

std::uint16_t Machine::ticks()
{
    // 1,193,182 Hz divided by 65,536: the PC timer's 18.2 ticks a second.
    const std::uint64_t elapsed_us = host_->monotonic_us() - start_us_;
    return static_cast<std::uint16_t>(elapsed_us * 1193182ULL / (65536ULL * 1000000ULL));
}

void Machine::idle(int ms)
{
    host_->sleep_ms(*this, ms < 0 ? 0 : ms);
}

void Machine::note_text_written()
{
    if (!text_since_key_wait_) {
        text_since_key_wait_ = true;
        host_->console_text_unread(true);
    }
}

void Machine::write_char(std::uint8_t character)
{
    note_text_written();
    if (console_kind_ == ConsoleKind::GRAPHICS) {
        video_console_write(video_, cursor_, character);
    } else {
        const char byte = static_cast<char>(character);
        host_->write_output(&byte, 1);
    }
}

void Machine::write_bytes(const char* bytes, std::size_t count)
{
    if (console_kind_ == ConsoleKind::TEXT) {
        if (count > 0)
            note_text_written();
        host_->write_output(bytes, count);
        return;
    }
    if (count == 0)
        return;
    note_text_written();
    video_console_write_text(video_, cursor_, reinterpret_cast<const std::uint8_t*>(bytes), count);
}

void Machine::write_output(const char* text)
{
    if (text != nullptr)
        write_bytes(text, std::strlen(text));
}

void Machine::vprint(LineEnd line_end, const char* format, std::va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    if (line_end == LineEnd::AS_WRITTEN) {
        write_output(text);
        return;
    }
    // Each line as it is, then the widened line end in place of its "\n".
    const char* line = text;
    for (const char* end = std::strchr(line, '\n'); end != nullptr; end = std::strchr(line, '\n')) {
        write_bytes(line, static_cast<std::size_t>(end - line));
        write_bytes("\r\n", 2);
        line = end + 1;
    }
    write_output(line);
}

void Machine::print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprint(LineEnd::AS_WRITTEN, format, args);
    va_end(args);
}

void Machine::print(LineEnd line_end, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprint(line_end, format, args);
    va_end(args);
}

void Machine::write_error(const char* text)
{
    if (text != nullptr)
        host_->write_error(text, std::strlen(text));
}

std::int16_t Machine::read_line(char* buffer, std::int16_t size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    // typed counts every character of the line as the user sees it; the
    // buffer keeps the first size - 1. A line is refused only when it is
    // still too long at Enter, so characters typed past the limit and
    // erased again with Backspace do not count.
    std::int32_t typed = 0;
    std::int16_t length = 0;
    // Characters shown so far. On the graphics screen the echo stops at the
    // row's last column, so that a long answer never wraps onto the next row
    // and scrolls the screen when Enter comes.
    std::int32_t echoed = 0;
    buffer[0] = '\0';
    for (;;) {
        const std::uint8_t character = key_character(take_key().code);
        if (character == '\r' || character == '\n') {
            if (echo_line_input_) {
                write_char('\r');
                write_char('\n');
            }
            break;
        }
        if (character == '\b') {
            if (typed > 0) {
                --typed;
                if (typed < length) {
                    length = static_cast<std::int16_t>(typed);
                    buffer[length] = '\0';
                }
                if (echoed > typed) {
                    --echoed;
                    write_output("\b \b");
                }
            }
            continue;
        }
        if (character < 0x20 || character == 0x7F)
            continue; // keys without a character and control keys type nothing
        const bool stored = typed == length && length < size - 1;
        if (stored) {
            buffer[length++] = static_cast<char>(character);
            buffer[length] = '\0';
        }
        // A text console shows every character typed, so the user sees the
        // whole line even when it is refused. The graphics screen shows only
        // stored characters up to the row's last column.
        const bool shown = echo_line_input_ && (console_kind_ == ConsoleKind::TEXT ||
                                                (stored && echoed == typed && cursor_.column < TEXT_COLUMNS - 1));
        if (typed < INT32_MAX)
            ++typed;
        if (shown)
            ++echoed;
        if (shown)
            write_char(character);
    }
    return typed <= size - 1 ? 1 : 0;
}

void Machine::halt(int status, const char* message)
{
    if (message != nullptr) {
        write_error(message);
        write_error("\n");
    }
    throw MachineHalt{status};
}

} // namespace tarvell
