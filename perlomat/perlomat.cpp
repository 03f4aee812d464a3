#include "perlomat.hpp"

#include "old_hole_record.hpp"

namespace tarvell {

namespace {

enum class Outcome { COMPLETE, READ_ERROR, WRITE_ERROR };

// Reads the rest of one old record after its par into the record being
// composed: the terrain plane converted, the slope plane as it is. Sets
// file_ended when the old file ends inside the record; the cells read
// before that stay composed.
Outcome compose_cells(FileSystem& files, Perlomat& state, bool& file_ended)
{
    for (int cell = 0; cell < PLANE_CELLS; ++cell) {
        const std::int16_t old_value = files.read_byte(state.old_file);
        if (old_value == READ_END) {
            file_ended = true;
            return Outcome::COMPLETE;
        }
        if (old_value == READ_FAILED)
            return Outcome::READ_ERROR;
        const std::int16_t code = convert_terrain(old_value);
        // A value the old numbering never had means the file is not what
        // it is taken for; the run stops before anything is replaced.
        if (code == NO_TERRAIN_CODE)
            return Outcome::READ_ERROR;
        state.record.bytes[state.record_bytes++] = static_cast<std::uint8_t>(code);
    }
    for (int cell = 0; cell < PLANE_CELLS; ++cell) {
        const std::int16_t slope = files.read_byte(state.old_file);
        if (slope == READ_END) {
            file_ended = true;
            return Outcome::COMPLETE;
        }
        if (slope == READ_FAILED)
            return Outcome::READ_ERROR;
        state.record.bytes[state.record_bytes++] = static_cast<std::uint8_t>(slope);
    }
    return Outcome::COMPLETE;
}

// The record loop. Each record is composed whole before any of it is
// written, so that a bad record adds nothing to the temporary file.
Outcome convert_records(FileSystem& files, Perlomat& state)
{
    for (;;) {
        const std::int16_t par = files.read_byte(state.old_file);
        if (par == READ_END)
            return Outcome::COMPLETE;
        if (par == READ_FAILED || par < OLD_PAR_LOWEST || par > OLD_PAR_HIGHEST)
            return Outcome::READ_ERROR;
        if (state.count == PERLOMAT_MAX_RECORDS)
            return Outcome::READ_ERROR;

        state.record.bytes[0] = RECORD_MARKER;
        state.record.bytes[RECORD_PAR_OFFSET] = static_cast<std::uint8_t>(par);
        state.record_bytes = RECORD_TERRAIN_OFFSET;
        bool file_ended = false;
        const Outcome cells = compose_cells(files, state, file_ended);
        if (cells != Outcome::COMPLETE)
            return cells;

        for (std::int16_t i = 0; i < state.record_bytes; ++i)
            if (!files.write_byte(state.temp_file, state.record.bytes[i]))
                return Outcome::WRITE_ERROR;
        ++state.count;
        if (file_ended)
            return Outcome::COMPLETE; // a cut-off last record still counts
    }
}

// Copies one file's bytes into another, created or truncated; 1 only when
// every byte was read, written and closed without error.
std::int16_t copy_file(FileSystem& files, const char* from, const char* to)
{
    const FileHandle source = files.open(from, OpenMode::READ);
    if (source == NO_FILE)
        return 0;
    const FileHandle target = files.open(to, OpenMode::WRITE);
    if (target == NO_FILE) {
        files.close(source);
        return 0;
    }
    std::int16_t ok = 1;
    for (;;) {
        const std::int16_t byte = files.read_byte(source);
        if (byte == READ_END)
            break;
        if (byte == READ_FAILED || !files.write_byte(target, static_cast<std::uint8_t>(byte))) {
            ok = 0;
            break;
        }
    }
    files.close(source);
    if (!files.close(target))
        ok = 0;
    return ok;
}

// Puts the closed temporary file under the old file's name. A rename
// replaces the old file in one step, so it is never gone before its
// successor is in place. Where the rename is refused (the old file on
// another file system, for one), the converted bytes are copied under the
// old name instead; 0 when neither worked, with "$$$.$$$" intact.
std::int16_t replace_old_file(FileSystem& files, const Perlomat& state)
{
    if (files.rename(PERLOMAT_TEMP_FILE, state.old_name))
        return 1;
    if (!copy_file(files, PERLOMAT_TEMP_FILE, state.old_name))
        return 0;
    files.remove(PERLOMAT_TEMP_FILE); // when it stays, nothing is lost
    return 1;
}

void close_both(FileSystem& files, Perlomat& state)
{
    files.close(state.old_file);
    files.close(state.temp_file);
    state.old_file = NO_FILE;
    state.temp_file = NO_FILE;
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

    state.old_file = files.open(state.old_name, OpenMode::READ);
    if (state.old_file == NO_FILE) {
        machine.write_output(PERLOMAT_OPEN_FAILED);
        return 1;
    }
    // Creating the temporary file would empty an old file of that name.
    if (files.same_file(state.old_name, PERLOMAT_TEMP_FILE)) {
        files.close(state.old_file);
        state.old_file = NO_FILE;
        machine.write_output(PERLOMAT_OPEN_FAILED);
        return 1;
    }
    state.temp_file = files.open(PERLOMAT_TEMP_FILE, OpenMode::WRITE);
    if (state.temp_file == NO_FILE) {
        files.close(state.old_file);
        state.old_file = NO_FILE;
        machine.write_output(PERLOMAT_OPEN_FAILED);
        return 1;
    }

    switch (convert_records(files, state)) {
    case Outcome::READ_ERROR:
        close_both(files, state);
        machine.write_output(PERLOMAT_READ_ERROR);
        return 1;
    case Outcome::WRITE_ERROR:
        close_both(files, state);
        machine.write_output(PERLOMAT_WRITE_ERROR);
        return 1;
    case Outcome::COMPLETE:
        break;
    }

    files.close(state.old_file);
    state.old_file = NO_FILE;
    const std::int16_t temp_closed = files.close(state.temp_file);
    state.temp_file = NO_FILE;
    if (!temp_closed) {
        machine.write_output(PERLOMAT_WRITE_ERROR);
        return 1;
    }
    if (!replace_old_file(files, state)) {
        machine.write_output(PERLOMAT_REPLACE_ERROR);
        return 1;
    }
    machine.print(PERLOMAT_COMPLETED, state.count);
    return 0;
}

int run_perlomat(Machine& machine, int argc, const char* const* argv)
{
    Perlomat state;
    return run_perlomat(machine, state, argc, argv);
}

} // namespace tarvell
