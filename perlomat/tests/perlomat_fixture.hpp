#pragma once
// Old and current records for the format updater's tests.

#include "hole_record.hpp"
#include "old_hole_record.hpp"

#include <cstdint>
#include <vector>

namespace tarvell::testing {

using Bytes = std::vector<std::uint8_t>;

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

// The current record that old_record (par, old_terrain, slope) becomes,
// given the terrain code the old value converts to.
inline Bytes new_record(std::uint8_t par, std::uint8_t terrain, std::uint8_t slope)
{
    Bytes bytes(HOLE_RECORD_SIZE, slope);
    bytes[0] = RECORD_MARKER;
    bytes[1] = par;
    for (int i = 0; i < PLANE_CELLS; ++i)
        bytes[RECORD_TERRAIN_OFFSET + i] = terrain;
    return bytes;
}

inline Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes first_bytes(const Bytes& bytes, std::size_t count)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

} // namespace tarvell::testing
