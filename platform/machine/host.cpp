/*
 * Supplies the fallback for every Host call except wait_input: time and text go through the
 * standard library, the shift state is read back from the machine, and the notifications do
 * nothing.
 */
#include "platform/machine/host.hpp"

#include "platform/machine/machine.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace tarvell {

std::uint64_t Host::monotonic_us()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The clock's starting point is arbitrary, so only differences between two readings mean
    // anything.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void Host::sleep_ms(Machine&, int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint8_t Host::shift_state(const Machine& machine)
{
    return machine.last_key_shift_state();
}

void Host::write_output(const char* bytes, std::size_t count)
{
    std::fwrite(bytes, 1, count, stdout);
    // Flushing each write keeps text from sitting in the stream's buffer while the program waits.
    std::fflush(stdout);
}

void Host::write_error(const char* bytes, std::size_t count)
{
    std::fwrite(bytes, 1, count, stderr);
    std::fflush(stderr);
}

HostSettings Host::attach(Machine&)
{
    return {};
}

void Host::console_text_unread(bool) {}

void Host::set_document(const char*, std::int16_t, std::int16_t) {}

void Host::set_document_unsaved(bool) {}

void Host::program_ended(Machine&, int) {}

int Host::exit_status(int program_status) const
{
    return program_status;
}

} // namespace tarvell
