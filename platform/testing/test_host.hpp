#pragma once
// An in-memory host for tests: keys queued by the test are typed one at a
// time as the program waits, console and error text is captured, and the
// clock moves only when the program waits or sleeps. When the queue is used
// up and the program waits for a key, the program ends with status 3.

#include "platform/host.hpp"
#include "platform/keyboard_buffer.hpp"
#include "platform/mouse_queue.hpp"

#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace tarvell {

class TestHost : public Host {
public:
    static constexpr int KEYS_USED_UP_STATUS = 3;

    void queue_key(KeyCode code, std::uint8_t shift_state = SHIFT_NUM_LOCK);
    // Each character as the US key that types it.
    void queue_text(std::string_view text, std::uint8_t shift_state = SHIFT_NUM_LOCK);
    // A mouse event, given in its place among the keys.
    void queue_mouse(std::int16_t x, std::int16_t y, std::uint8_t buttons);
    // Keys and mouse events not given yet.
    std::size_t keys_left() const { return queue_.size(); }

    HostSettings attach(Machine& machine) override;
    void wait_input(Machine& machine, int timeout_ms) override;
    void sleep_ms(Machine& machine, int ms) override;
    std::uint64_t monotonic_us() override { return clock_us; }
    void write_output(const char* bytes, std::size_t count) override;
    void write_error(const char* bytes, std::size_t count) override;
    void console_text_unread(bool unread) override;
    void program_ended(Machine& machine, int status) override;
    void set_document(const char* name, std::int16_t hole, std::int16_t holes) override;

    // Called at every wait for a key while the keyboard buffer is empty,
    // before the next key is typed: a test can look at the screen there.
    std::function<void(Machine&)> on_key_wait;

    // Given to the machine at attach: set before the machine is built.
    HostSettings settings;
    // What the machine said last, and how often, of unread console text.
    bool text_unread = false;
    int text_unread_changes = 0;

    std::string output;
    // The document the program named last (Machine::set_document), as a
    // window's title would show it; set_document_calls counts the calls.
    std::string document_name;
    int set_document_calls = 0;
    std::string errors;
    std::uint64_t clock_us = 0;
    int key_waits = 0;
    int ended_status = -1000;

private:
    struct Input {
        bool is_mouse = false;
        KeyEntry key;
        MouseEvent mouse;
    };
    std::deque<Input> queue_;
};

} // namespace tarvell
