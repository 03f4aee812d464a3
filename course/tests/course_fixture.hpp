#pragma once
// Course files for the tests: records built from a few values, written
// into the scratch directory, and helpers to look at a hole map.

#include "course_file.hpp"
#include "hole_record.hpp"

#include <cstdint>
#include <vector>

namespace tarvell::testing {

using Bytes = std::vector<std::uint8_t>;

// One 602-byte record: the marker, the par, every terrain cell one value
// and every slope cell another.
inline Bytes record_of(std::uint8_t par, std::uint8_t terrain, std::uint8_t slope,
                       std::uint8_t marker = RECORD_MARKER)
{
    Bytes bytes(HOLE_RECORD_SIZE, slope);
    bytes[0] = marker;
    bytes[RECORD_PAR_OFFSET] = par;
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

// A hole being edited, on the given file, holding a map unlike any record
// the tests write (par 99, terrain 77, slope 66) and with all flags set.
inline EditedHole marked_hole(const char* file_name)
{
    EditedHole edited;
    fill_hole(edited.hole, 77, 66);
    edited.hole.par = 99;
    edited.has_tee = edited.has_green = edited.has_cup = 1;
    set_course_file_name(edited, file_name);
    return edited;
}

// The map written out as a record, to compare maps byte for byte.
inline Bytes record_bytes_of(const HoleMap& hole)
{
    HoleRecord record{};
    encode_hole_record(hole, record);
    return Bytes(record.bytes.begin(), record.bytes.end());
}

} // namespace tarvell::testing
