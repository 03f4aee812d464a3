#pragma once
// Reading a fuzz input front to back: single bytes and little-endian words
// for the choices a target makes, then runs of bytes for file contents or
// key streams. Past the end every read gives zeros, so any input is a
// complete description of a run.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvell::fuzzing {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return next_ == size_; }
    std::size_t left() const { return size_ - next_; }

    std::uint8_t byte() { return next_ < size_ ? data_[next_++] : 0; }
    std::uint16_t word()
    {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    std::uint32_t dword()
    {
        const std::uint32_t low = word();
        return low | (static_cast<std::uint32_t>(word()) << 16);
    }
    // Up to count bytes (fewer at the end).
    std::span<const std::uint8_t> bytes(std::size_t count)
    {
        const std::size_t taken = count < left() ? count : left();
        const std::span<const std::uint8_t> run(data_ + next_, taken);
        next_ += taken;
        return run;
    }
    // A run whose length is the next word, at most max_bytes.
    std::vector<std::uint8_t> counted_bytes(std::size_t max_bytes)
    {
        const std::size_t count = word() % (max_bytes + 1);
        const auto run = bytes(count);
        return {run.begin(), run.end()};
    }
    std::span<const std::uint8_t> rest() { return bytes(left()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

} // namespace tarvell::fuzzing
