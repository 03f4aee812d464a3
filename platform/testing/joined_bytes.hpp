#pragma once
// Byte strings for the files the tests write and read back, built by
// putting parts one after another.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tarvell::testing {

using Bytes = std::vector<std::uint8_t>;

// The parts in order, as one byte string.
inline Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace tarvell::testing
