#pragma once
// What is wrong with one hole, found from its map: the par, the tee, the
// green centre and its ring, the cup, and the codes of both planes. A hole
// is sound when it has none of the faults below.
//
// The green is the editor's: a centre cell (TERRAIN_GREEN) with the eight
// cells around it ring cells (TERRAIN_GREEN_RING). The editor lays a new
// centre one cell further in than that needs; a ring that touches the edge
// of the grid is sound (coursegen lays such greens), a centre on the edge,
// whose ring would leave the grid, is not.

#include "course/hole_record.hpp"

#include <array>
#include <cstdint>

namespace tarvell {

enum class FaultKind : std::int16_t {
    PAR,           // the par is not LOWEST_PAR to HIGHEST_PAR; no cells
    TEES,          // no tee, or more than one: the tees
    GREENS,        // no green centre, or more than one: the centres
    GREEN_AT_EDGE, // the one centre lies on the grid's edge: the centre
    RING_MISSING,  // cells around the one centre that are no ring: those cells
    STRAY_RING,    // ring cells around no green centre: those cells
    CUPS,          // no cup, or more than one: the cups
    TERRAIN_CODE,  // terrain codes outside the table: those cells
    SLOPE_CODE,    // slope codes outside the table: those cells
    CUT_OFF,       // (a file's) bytes after the last whole record
    NO_HOLES,      // (a file's) no byte at all: no hole to play
};
inline constexpr int FAULT_KINDS = static_cast<int>(FaultKind::NO_HOLES) + 1;
// The kinds a hole can have come before the file's; a hole has each at
// most once, so its list has room for every one of them.
inline constexpr int HOLE_FAULT_KINDS = static_cast<int>(FaultKind::SLOPE_CODE) + 1;

// A cell named by a fault, with the code it holds in the plane concerned.
struct FaultCell {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t code = 0;
};

struct HoleFault {
    FaultKind kind = FaultKind::PAR;
    FaultCell centre{}; // RING_MISSING: the green centre whose ring it is
    std::int16_t cell_count = 0;
    FaultCell cells[PLANE_CELLS]; // in file order: row by row, column by column
};

struct HoleCheck {
    std::int16_t par = 0;
    std::int16_t fault_count = 0;
    std::array<HoleFault, HOLE_FAULT_KINDS> faults{}; // in the order of FaultKind
};

// Finds the faults of the hole into check; 1 when the hole is sound, 0 when
// it has any.
std::int16_t check_hole(const HoleMap& hole, HoleCheck& check);

// The kind's name in the JSON report ("tees", "ring-missing", ...).
const char* fault_kind_name(FaultKind kind);

} // namespace tarvell
