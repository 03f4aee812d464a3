#include "coursecheck/hole_check.hpp"

#include "holes/cell_tables.hpp"
#include "holes/hole_rules.hpp"

namespace tarvell {

namespace {

// Whether the cell is one of the eight around a green centre.
bool next_to_green_centre(const HoleMap& hole, int x, int y)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if ((dx != 0 || dy != 0) && inside_grid(x + dx, y + dy) && hole.terrain[x + dx][y + dy] == TERRAIN_GREEN)
                return true;
    return false;
}

void add_cell(HoleFault& fault, int x, int y, std::int16_t code)
{
    // A fault never names more cells than a plane has: each cell is looked
    // at once for each kind.
    if (fault.cell_count >= PLANE_CELLS)
        return;
    fault.cells[fault.cell_count] = FaultCell{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), code};
    ++fault.cell_count;
}

// The next fault of the check, empty; kept only when keep_fault follows.
// Each kind comes at most once, so the list never fills; were a kind to
// come twice, its second fault would take the last place rather than
// write past the list.
HoleFault& next_fault(HoleCheck& check, FaultKind kind)
{
    const std::size_t place = static_cast<std::size_t>(check.fault_count) < check.faults.size()
                                  ? static_cast<std::size_t>(check.fault_count)
                                  : check.faults.size() - 1;
    HoleFault& fault = check.faults[place];
    fault.kind = kind;
    fault.cell_count = 0;
    return fault;
}

void keep_fault(HoleCheck& check)
{
    if (static_cast<std::size_t>(check.fault_count) < check.faults.size())
        ++check.fault_count;
}

// The cells of one plane whose code passes the test, as a fault kept when
// their number is not wanted (or, with wanted -1, when there is any).
// Returns their number.
template <typename Test>
int collect_cells(HoleCheck& check, FaultKind kind, const std::int16_t (&plane)[GRID_COLUMNS][GRID_ROWS], Test test,
                  int wanted)
{
    HoleFault& fault = next_fault(check, kind);
    for (int y = 0; y < GRID_ROWS; ++y)
        for (int x = 0; x < GRID_COLUMNS; ++x)
            if (test(plane[x][y]))
                add_cell(fault, x, y, plane[x][y]);
    const int found = fault.cell_count;
    if (wanted < 0 ? found > 0 : found != wanted)
        keep_fault(check);
    return found;
}

// The ring of the one green centre: the centre on the edge, and the cells
// around it inside the grid that are no ring.
void check_ring(const HoleMap& hole, HoleCheck& check, const FaultCell& centre)
{
    if (on_edge(centre.x, centre.y)) {
        HoleFault& fault = next_fault(check, FaultKind::GREEN_AT_EDGE);
        add_cell(fault, centre.x, centre.y, TERRAIN_GREEN);
        keep_fault(check);
    }
    HoleFault& fault = next_fault(check, FaultKind::RING_MISSING);
    fault.centre = centre;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = centre.x + dx;
            const int y = centre.y + dy;
            if ((dx != 0 || dy != 0) && inside_grid(x, y) && hole.terrain[x][y] != TERRAIN_GREEN_RING)
                add_cell(fault, x, y, hole.terrain[x][y]);
        }
    if (fault.cell_count > 0)
        keep_fault(check);
}

} // namespace

std::int16_t check_hole(const HoleMap& hole, HoleCheck& check)
{
    check.par = hole.par;
    check.fault_count = 0;
    if (hole.par < LOWEST_PAR || hole.par > HIGHEST_PAR) {
        next_fault(check, FaultKind::PAR);
        keep_fault(check);
    }

    collect_cells(
        check, FaultKind::TEES, hole.terrain, [](std::int16_t code) { return code == TERRAIN_TEE; }, 1);
    const int greens = collect_cells(
        check, FaultKind::GREENS, hole.terrain, [](std::int16_t code) { return code == TERRAIN_GREEN; }, 1);
    // The ring is checked around a single centre only: with two centres,
    // or none, the centres are the fault.
    if (greens == 1) {
        FaultCell centre{};
        for (int y = 0; y < GRID_ROWS; ++y)
            for (int x = 0; x < GRID_COLUMNS; ++x)
                if (hole.terrain[x][y] == TERRAIN_GREEN)
                    centre = FaultCell{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), TERRAIN_GREEN};
        check_ring(hole, check, centre);
    }
    HoleFault& stray = next_fault(check, FaultKind::STRAY_RING);
    for (int y = 0; y < GRID_ROWS; ++y)
        for (int x = 0; x < GRID_COLUMNS; ++x)
            if (hole.terrain[x][y] == TERRAIN_GREEN_RING && !next_to_green_centre(hole, x, y))
                add_cell(stray, x, y, TERRAIN_GREEN_RING);
    if (stray.cell_count > 0)
        keep_fault(check);

    collect_cells(
        check, FaultKind::CUPS, hole.slope, [](std::int16_t code) { return code == SLOPE_CUP; }, 1);
    collect_cells(
        check, FaultKind::TERRAIN_CODE, hole.terrain, [](std::int16_t code) { return !terrain_in_table(code); }, -1);
    collect_cells(
        check, FaultKind::SLOPE_CODE, hole.slope, [](std::int16_t code) { return !slope_in_table(code); }, -1);
    return check.fault_count == 0 ? 1 : 0;
}

const char* fault_kind_name(FaultKind kind)
{
    switch (kind) {
    case FaultKind::PAR: return "par";
    case FaultKind::TEES: return "tees";
    case FaultKind::GREENS: return "greens";
    case FaultKind::GREEN_AT_EDGE: return "green-at-edge";
    case FaultKind::RING_MISSING: return "ring-missing";
    case FaultKind::STRAY_RING: return "stray-ring";
    case FaultKind::CUPS: return "cups";
    case FaultKind::TERRAIN_CODE: return "terrain-code";
    case FaultKind::SLOPE_CODE: return "slope-code";
    case FaultKind::CUT_OFF: return "cut-off";
    case FaultKind::NO_HOLES: return "no-holes";
    }
    return "unknown";
}

} // namespace tarvell
