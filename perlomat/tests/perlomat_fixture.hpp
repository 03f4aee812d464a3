#pragma once
// Old records for the format updater's tests; the current records they
// become are built with record_of from the course tests' record_bytes.hpp.

#include "platform/testing/joined_bytes.hpp"
#include "perlomat/old_hole_record.hpp"
#include "course/tests/record_bytes.hpp"

#include <cstddef>
#include <cstdint>

namespace tarvell::testing {

// One 601-byte old record: the par, then every terrain cell one old value
// and every slope cell one slope value.
inline Bytes old_record(std::uint8_t par, std::uint8_t old_terrain, std::uint8_t slope)
{
    Bytes bytes(OLD_HOLE_RECORD_SIZE, slope);
    bytes[0] = par;
    for (int i = 0; i < PLANE_CELLS; ++i)
        bytes[1 + i] = old_terrain;
    return bytes;
}

// The first count bytes.
inline Bytes first_bytes(const Bytes& bytes, std::size_t count)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

} // namespace tarvell::testing
