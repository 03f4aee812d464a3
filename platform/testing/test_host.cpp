/*
 * Plays the user, the clock and the console for a Machine without touching real devices. The
 * queue_ methods put keys and mouse events into one queue in the order given, and each wait_input
 * that may block hands the front one to the machine. Time is a plain counter moved by waits and
 * sleeps, so runs do not depend on real speed.
 */
#include "platform/testing/test_host.hpp"

#include "platform/machine.hpp"
#include "platform/pc_keyboard.hpp"

namespace tarvell {

void TestHost::queue_key(KeyCode code, std::uint8_t shift_state)
{
    queue_.push_back(Input{false, KeyEntry{code, shift_state}, {}});
}

void TestHost::queue_mouse(std::int16_t x, std::int16_t y, std::uint8_t buttons)
{
    queue_.push_back(Input{true, {}, MouseEvent{x, y, buttons}});
}

void TestHost::queue_text(std::string_view text, std::uint8_t shift_state)
{
    for (char c : text)
        queue_key(pc_character_key_code(static_cast<std::uint8_t>(c), shift_state), shift_state);
}

HostSettings TestHost::attach(Machine&)
{
    return settings;
}

void TestHost::console_text_unread(bool unread)
{
    text_unread = unread;
    ++text_unread_changes;
}

void TestHost::wait_input(Machine& machine, int timeout_ms)
{
    // A zero timeout is only a poll: it uses up no input, moves no clock and does not call
    // on_key_wait.
    if (timeout_ms == 0)
        return;
    ++key_waits;
    if (on_key_wait)
        on_key_wait(machine);
    if (queue_.empty())
        machine.halt(KEYS_USED_UP_STATUS, "test host: no keys left");
    if (queue_.front().is_mouse)
        machine.put_mouse(queue_.front().mouse);
    else
        machine.put_key(queue_.front().key);
    queue_.pop_front();
    // Each input given costs 1 ms of the test's clock, whatever timeout was asked for.
    clock_us += 1000;
}

void TestHost::sleep_ms(Machine&, int ms)
{
    if (ms > 0)
        clock_us += static_cast<std::uint64_t>(ms) * 1000;
}

void TestHost::write_output(const char* bytes, std::size_t count)
{
    output.append(bytes, count);
}

void TestHost::write_error(const char* bytes, std::size_t count)
{
    errors.append(bytes, count);
}

void TestHost::set_document(const char* name, std::int16_t, std::int16_t)
{
    document_name = name != nullptr ? name : "";
    ++set_document_calls;
}

void TestHost::program_ended(Machine&, int status)
{
    ended_status = status;
}

} // namespace tarvell
