/*
 * Waits for input on a descriptor with poll, feeds the bytes to the key decoder and lets the
 * caller's deliver decide whether the resulting keys end the wait. Each pass sleeps no longer than
 * the caller's limit or the decoder's pending sequence allows, so a lone ESC becomes a key in
 * time. Bytes handed to feed take the same path through take_byte, which keeps the clock for that
 * timeout. Once ended_ is set, poll is skipped.
 */
#include "platform/terminal_input/key_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace tarvell {

namespace {

// Microseconds on the monotonic clock, the one Host::monotonic_us reads.
std::uint64_t now_us()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

// Milliseconds left of limit_ms counted from since_us, 0 when none.
int left_ms(std::uint64_t since_us, int limit_ms)
{
    // Rounded down, so time is never up early: 49,900 us of a 50 ms limit count as 49 and leave 1.
    const std::uint64_t passed_ms = (now_us() - since_us) / 1000;
    return passed_ms >= static_cast<std::uint64_t>(limit_ms) ? 0 : limit_ms - static_cast<int>(passed_ms);
}

} // namespace

KeyWait KeyReader::wait(int timeout_ms, std::vector<KeyEntry>& keys, const std::function<bool()>& deliver,
                        const std::function<void()>& after_wake)
{
    const std::uint64_t start_us = now_us();
    for (;;) {
        int wait_ms = timeout_ms < 0 ? -1 : left_ms(start_us, timeout_ms);
        if (decoder_.pending())
            wait_ms = wait_ms < 0 ? escape_left_ms() : std::min(wait_ms, escape_left_ms());
        pollfd input{fd_, POLLIN, 0};
        const int ready = ended_ ? 0 : ::poll(&input, 1, wait_ms);
        if (ready < 0 && errno != EINTR && errno != EAGAIN)
            ended_ = true;
        if (ready > 0)
            read_input(input.revents, keys);
        // A sequence whose time is up ends only when no byte came: bytes
        // that waited in the input while the program was busy still belong
        // to it.
        if (ready <= 0 && decoder_.pending() && escape_left_ms() == 0)
            decoder_.finish(keys);
        // Asked on every pass, even without new keys, and before ended_ is looked at, so the last
        // keys still get out. Unlike after_wake, deliver must not be empty.
        if (deliver())
            return KeyWait::KEYS;
        if (ended_)
            return KeyWait::ENDED;
        if (after_wake)
            after_wake();
        // With timeout_ms 0 the loop goes on while poll finds input, so waiting bytes are read
        // first; a positive limit ends it even amid steady input.
        if (timeout_ms >= 0 && (ready <= 0 || timeout_ms > 0) && left_ms(start_us, timeout_ms) == 0)
            return KeyWait::TIME_UP;
    }
}

void KeyReader::feed(std::string_view bytes, std::vector<KeyEntry>& keys)
{
    const std::uint64_t now = now_us();
    for (const char byte : bytes)
        take_byte(static_cast<std::uint8_t>(byte), now, keys);
    last_byte_us_ = now;
}

void KeyReader::read_input(short events, std::vector<KeyEntry>& keys)
{
    // A hang-up may come together with unread bytes; those are read first.
    if ((events & POLLIN) == 0) {
        if (events & (POLLHUP | POLLERR | POLLNVAL))
            ended_ = true;
        return;
    }
    std::uint8_t bytes[4096];
    const std::size_t wanted = std::min(options_.read_bytes, sizeof bytes);
    const ssize_t count = ::read(fd_, bytes, wanted);
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        ended_ = true;
        return;
    }
    if (count < 0)
        return;
    const std::uint64_t now = now_us();
    for (ssize_t i = 0; i < count; ++i)
        take_byte(bytes[i], now, keys);
    last_byte_us_ = now;
}

void KeyReader::take_byte(std::uint8_t byte, std::uint64_t now, std::vector<KeyEntry>& keys)
{
    const bool was_pending = decoder_.pending();
    const std::size_t keys_before = keys.size();
    decoder_.feed(byte, keys);
    // A sequence starts with this byte, or begins anew right after the keys
    // it ended.
    if (decoder_.pending() && (!was_pending || keys.size() != keys_before))
        sequence_start_us_ = now;
}

int KeyReader::escape_left_ms() const
{
    const std::uint64_t since_us =
        options_.escape_clock == EscapeClock::SEQUENCE_START ? sequence_start_us_ : last_byte_us_;
    return left_ms(since_us, decoder_.pending_timeout_ms());
}

} // namespace tarvell
