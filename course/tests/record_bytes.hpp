#pragma once
// Hole records as bytes, for the tests of every program that reads or
// writes course files: built from a few values, or encoded from a map.

#include "course/hole_record.hpp"
#include "platform/testing/joined_bytes.hpp"

#include <cstdint>

namespace tarvell::testing {

// One 602-byte record: the marker, the par, every terrain cell one value
// and every slope cell another.
inline Bytes record_of(std::uint8_t par, std::uint8_t terrain, std::uint8_t slope, std::uint8_t marker = RECORD_MARKER)
{
    Bytes bytes(HOLE_RECORD_SIZE, slope);
    bytes[0] = marker;
    bytes[RECORD_PAR_OFFSET] = par;
    for (int i = 0; i < PLANE_CELLS; ++i)
        bytes[RECORD_TERRAIN_OFFSET + i] = terrain;
    return bytes;
}

// The map written out as a record, to compare maps byte for byte.
inline Bytes record_bytes_of(const HoleMap& hole)
{
    HoleRecord record{};
    encode_hole_record(hole, record);
    return Bytes(record.bytes.begin(), record.bytes.end());
}

} // namespace tarvell::testing
