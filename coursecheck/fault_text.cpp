/*
 * Turns faults into text and derives a file's own faults from its counts. The text goes to the
 * stream in pieces, without a line end, so the caller writes whatever surrounds it.
 * write_fault_text chooses the wording by kind and leaves lists of cells to the helpers above it.
 * file_faults alone decides what is wrong with a file as such, and file_sound adds the count of
 * faulty holes to that.
 */
#include "coursecheck/fault_text.hpp"

namespace tarvell {

namespace {

void write_cell(std::FILE* out, const FaultCell& cell)
{
    std::fprintf(out, "(%d,%d)", cell.x, cell.y);
}

// "(1,2)", "(1,2) and (3,4)", "(1,2), (3,4) and (5,6)".
void write_cells(std::FILE* out, const HoleFault& fault)
{
    for (int i = 0; i < fault.cell_count; ++i) {
        // The last cell is tested first, so with two cells the second gets the word and no comma
        // is written.
        if (i > 0)
            std::fputs(i == fault.cell_count - 1 ? " and " : ", ", out);
        write_cell(out, fault.cells[i]);
    }
}

// "no tee" or "2 tees, at (3,4) and (5,4)": the fault of a thing a hole
// must have exactly one of.
void write_count(std::FILE* out, const HoleFault& fault, const char* one, const char* many)
{
    // check_hole keeps these faults only when the count is not one, so an empty list means that
    // none was found.
    if (fault.cell_count == 0) {
        std::fprintf(out, "no %s", one);
        return;
    }
    std::fprintf(out, "%d %s, at ", fault.cell_count, fault.cell_count == 1 ? one : many);
    write_cells(out, fault);
}

// "terrain code outside 0 to 9: 12 at (4,5)", and the codes of more cells
// likewise, each with its cell.
void write_codes(std::FILE* out, const HoleFault& fault, const char* plane, int codes)
{
    // codes is the size of the table, so the highest valid code is one less: a size of 10 prints
    // as 0 to 9.
    std::fprintf(out, "%s %s outside 0 to %d: ", plane, fault.cell_count == 1 ? "code" : "codes", codes - 1);
    for (int i = 0; i < fault.cell_count; ++i) {
        if (i > 0)
            std::fputs(", ", out);
        std::fprintf(out, "%d at ", fault.cells[i].code);
        write_cell(out, fault.cells[i]);
    }
}

} // namespace

int file_faults(const FileCheck& file, FaultKind (&kinds)[2])
{
    int count = 0;
    // In a file read to its end the tail is part of size_bytes, so the two faults exclude each
    // other: a file of 10 stray bytes is CUT_OFF and not NO_HOLES, although it has no whole hole.
    if (file.tail_bytes > 0)
        kinds[count++] = FaultKind::CUT_OFF;
    if (file.size_bytes == 0)
        kinds[count++] = FaultKind::NO_HOLES;
    return count;
}

bool file_sound(const FileCheck& file)
{
    // Only the number of faults matters here; the array is there because file_faults needs
    // somewhere to write.
    FaultKind kinds[2];
    return file.faulty_holes == 0 && file_faults(file, kinds) == 0;
}

void write_fault_text(std::FILE* out, const HoleFault& fault, std::int16_t par)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new kind that has no text. The par is passed in because a HoleFault does not hold it.
    switch (fault.kind) {
    case FaultKind::PAR: std::fprintf(out, "par %d, not %d to %d", par, LOWEST_PAR, HIGHEST_PAR); return;
    case FaultKind::TEES: write_count(out, fault, "tee", "tees"); return;
    case FaultKind::GREENS: write_count(out, fault, "green centre", "green centres"); return;
    case FaultKind::GREEN_AT_EDGE:
        std::fputs("green centre on the edge, its ring off the grid, at ", out);
        write_cells(out, fault);
        return;
    case FaultKind::RING_MISSING:
        // The centre comes from its own field, since cells lists the places lacking a ring: centre
        // (5,5) with cell (4,4) gives "green centre at (5,5) lacks the ring cell at (4,4)".
        std::fputs("green centre at ", out);
        write_cell(out, fault.centre);
        std::fputs(fault.cell_count == 1 ? " lacks the ring cell at " : " lacks the ring cells at ", out);
        write_cells(out, fault);
        return;
    case FaultKind::STRAY_RING:
        if (fault.cell_count == 1)
            std::fputs("ring cell next to no green centre, at ", out);
        else
            std::fprintf(out, "%d ring cells next to no green centre, at ", fault.cell_count);
        write_cells(out, fault);
        return;
    case FaultKind::CUPS: write_count(out, fault, "cup", "cups"); return;
    case FaultKind::TERRAIN_CODE: write_codes(out, fault, "terrain", TERRAIN_CODES); return;
    case FaultKind::SLOPE_CODE: write_codes(out, fault, "slope", SLOPE_CODES); return;
    case FaultKind::CUT_OFF:
    case FaultKind::NO_HOLES: return; // faults of a file, not of a hole
    }
}

void write_file_fault_text(std::FILE* out, FaultKind kind, const FileCheck& file)
{
    if (kind == FaultKind::NO_HOLES) {
        std::fputs("no holes: an empty course cannot be played", out);
        return;
    }
    // Any kind other than NO_HOLES gets the cut-off wording, so kind should be one that
    // file_faults returned.
    const char* bytes = file.tail_bytes == 1 ? "byte" : "bytes";
    if (file.holes == 0)
        std::fprintf(out, "%d %s and no whole hole, a cut-off record", file.tail_bytes, bytes);
    else
        std::fprintf(out, "%d %s after hole %lld, a cut-off record", file.tail_bytes, bytes,
                     static_cast<long long>(file.holes));
}

} // namespace tarvell
