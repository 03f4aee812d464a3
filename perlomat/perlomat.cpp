#include "perlomat/perlomat.hpp"

#include "perlomat/old_hole_record.hpp"

#include <algorithm>
#include <cstring>

namespace tarvell {

namespace {

enum class Outcome { COMPLETE, READ_ERROR, WRITE_ERROR };

// Composes the current record of the old one's first got bytes (all 601,
// or fewer when the old file ends inside it): the marker, the par, the
// terrain cells converted and the slope cells as they are. READ_ERROR for a
// par or a terrain value the old format never had.
Outcome compose_record(Perlomat& state, std::int32_t got)
{
    const std::uint8_t* old = state.old_record.data();
    if (old[0] < OLD_PAR_LOWEST || old[0] > OLD_PAR_HIGHEST)
        return Outcome::READ_ERROR;
    state.record.bytes[0] = RECORD_MARKER;
    state.record.bytes[RECORD_PAR_OFFSET] = old[0];
    const int cells = static_cast<int>(got) - 1;
    const int terrain_cells = std::min(cells, PLANE_CELLS);
    // A value the old numbering never had means the file is not what it is
    // taken for; the run stops before anything is replaced.
    if (!convert_terrain_cells(old + 1, state.record.bytes.data() + RECORD_TERRAIN_OFFSET, terrain_cells))
        return Outcome::READ_ERROR;
    if (cells > PLANE_CELLS)
        std::memcpy(state.record.bytes.data() + RECORD_SLOPE_OFFSET, old + 1 + PLANE_CELLS,
                    static_cast<std::size_t>(cells - PLANE_CELLS));
    state.record_bytes = static_cast<std::int16_t>(got + 1);
    return Outcome::COMPLETE;
}

// Reads the next old record: the number of its bytes the file still has
// (601, or fewer at the end of the file), or -1 when a read failed.
std::int32_t read_old_record(FileSystem& files, Perlomat& state)
{
    std::int32_t got = 0;
    while (got < OLD_HOLE_RECORD_SIZE) {
        const std::int32_t more =
            files.read_block(state.old_file, state.old_record.data() + got, OLD_HOLE_RECORD_SIZE - got);
        if (more < 0)
            return -1;
        if (more == 0)
            break;
        got += more;
    }
    return got;
}

// The record loop. Each record is composed whole before any of it is
// written, so that a bad record adds nothing to the temporary file.
Outcome convert_records(FileSystem& files, Perlomat& state)
{
    for (;;) {
        const std::int32_t got = read_old_record(files, state);
        if (got < 0)
            return Outcome::READ_ERROR;
        if (got == 0)
            return Outcome::COMPLETE;
        const Outcome composed = compose_record(state, got);
        if (composed != Outcome::COMPLETE)
            return composed;
        if (!files.write_block(state.temp_file, state.record.bytes.data(), state.record_bytes))
            return Outcome::WRITE_ERROR;
        ++state.count;
        if (got < OLD_HOLE_RECORD_SIZE)
            return Outcome::COMPLETE; // a cut-off last record still counts
    }
}

void close_old_file(FileSystem& files, Perlomat& state)
{
    files.close(state.old_file);
    state.old_file = NO_FILE;
}

} // namespace

int run_perlomat(Machine& machine, Perlomat& state, int argc, const char* const* argv)
{
    state = Perlomat{};
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) {
        machine.write_output(PERLOMAT_USAGE);
        return 1;
    }
    FileSystem& files = machine.files();
    state.old_name = argv[1];

    // A file (or a folder) the user may not write would be refused only
    // once the whole conversion is done: it is refused now.
    state.old_file = files.may_write(state.old_name) ? files.open(state.old_name, OpenMode::READ) : NO_FILE;
    if (state.old_file == NO_FILE) {
        machine.write_output(PERLOMAT_OPEN_FAILED);
        return 1;
    }
    // The work file under the old file's name would replace it too early.
    // It is never a symlink nor a hard link, so no other file is written.
    if (files.same_file(state.old_name, PERLOMAT_TEMP_FILE) ||
        (state.temp_file = files.open(PERLOMAT_TEMP_FILE, OpenMode::WORK)) == NO_FILE) {
        close_old_file(files, state);
        machine.write_output(PERLOMAT_OPEN_FAILED);
        return 1;
    }

    const Outcome outcome = convert_records(files, state);
    close_old_file(files, state);
    if (outcome == Outcome::READ_ERROR) {
        // "$$$.$$$" keeps the records converted before the bad one.
        files.close(state.temp_file);
        state.temp_file = NO_FILE;
        machine.write_output(PERLOMAT_READ_ERROR);
        return 1;
    }
    if (outcome == Outcome::WRITE_ERROR) {
        files.discard(state.temp_file);
        state.temp_file = NO_FILE;
        machine.write_output(PERLOMAT_WRITE_ERROR);
        return 1;
    }
    const std::int16_t temp_closed = files.close(state.temp_file);
    state.temp_file = NO_FILE;
    if (!temp_closed) {
        machine.write_output(PERLOMAT_WRITE_ERROR);
        return 1;
    }
    // The old file is replaced in one step, or, where a rename cannot do it
    // (another file system, several links), by a copy that takes its place
    // only when whole; when neither works the converted data stays.
    const std::int16_t replaced = files.rename(PERLOMAT_TEMP_FILE, state.old_name);
    if (replaced != 1) {
        // In the one wording of every program: the old file is as it was
        // (or, when it could not be made whole again, where its old
        // content is), and the converted data is in "$$$.$$$".
        if (replaced < 0 && files.kept_old_content()[0] != '\0')
            machine.print(OUTPUT_DAMAGED_TEXT, state.old_name, files.kept_old_content(), PERLOMAT_TEMP_FILE);
        else
            machine.print(OUTPUT_KEPT_TEXT, state.old_name, PERLOMAT_TEMP_FILE);
        machine.write_output("\n");
        return 1;
    }
    machine.print(PERLOMAT_COMPLETED, static_cast<int>(state.count));
    return 0;
}

int run_perlomat(Machine& machine, int argc, const char* const* argv)
{
    Perlomat state;
    return run_perlomat(machine, state, argc, argv);
}

} // namespace tarvell
