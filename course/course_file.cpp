#include "course/course_file.hpp"

#include <cstring>

namespace tarvell {

namespace {

std::int32_t record_offset_bytes(std::int32_t n)
{
    return (n - 1) * static_cast<std::int32_t>(HOLE_RECORD_SIZE);
}

// Reads one record from the file's position into the map, setting the
// flags from its cells; 0 when the file ends (or a read fails) first, with
// everything read before that kept.
std::int16_t read_record(FileSystem& files, FileHandle file, EditedHole& edited)
{
    HoleRecord record{};
    const std::int32_t got = files.read_block(file, record.bytes.data(), HOLE_RECORD_SIZE);
    if (got <= 0)
        return 0;
    decode_record_start(record.bytes.data(), got, edited.hole);
    if (got > RECORD_TERRAIN_OFFSET)
        note_hole_flags(edited, got - RECORD_TERRAIN_OFFSET);
    return got == HOLE_RECORD_SIZE ? 1 : 0;
}

// Opens the course's file for reading; the file that opens is the one the
// course now knows under its name.
FileHandle open_course_file(FileSystem& files, EditedHole& edited)
{
    const FileHandle file = files.open(edited.course_file_name, OpenMode::READ);
    if (file != NO_FILE)
        edited.course_file_known = files.file_id(file, edited.course_file);
    return file;
}

// The load itself, for any hole number a 32-bit offset can reach, so that
// counting can look one hole past the last 16-bit number.
//
// The record is reached with one seek rather than by reading the bytes
// before it; the result is the same, because skipping stores nothing: a
// file that ends inside the skipped part leaves the first read at its end.
std::int16_t load_record(FileSystem& files, EditedHole& edited, std::int32_t n)
{
    if (n < 1)
        return 0;
    const FileHandle file = open_course_file(files, edited);
    if (file == NO_FILE)
        return 0;
    edited.has_tee = 0;
    edited.has_green = 0;
    edited.has_cup = 0;
    std::int16_t ok = files.seek(file, record_offset_bytes(n));
    if (ok)
        ok = read_record(files, file, edited);
    files.close(file);
    return ok;
}

// Counting by loading hole after hole; used when the file's size cannot
// be had or does not agree with what the file lets us read.
std::int16_t count_by_loading(FileSystem& files, EditedHole& edited)
{
    if (!load_record(files, edited, 1))
        return 0;
    std::int16_t count = 1;
    while (count < MAX_HOLES && load_record(files, edited, static_cast<std::int32_t>(count) + 1))
        ++count;
    return count;
}

// Whether the open file holds at least the n - 1 holes before hole n, so
// that writing hole n leaves no gap of zero bytes before it.
bool holds_holes_before(FileSystem& files, FileHandle file, std::int16_t n)
{
    const std::int64_t size_bytes = files.size(file);
    return size_bytes >= 0 && size_bytes / HOLE_RECORD_SIZE >= n - 1;
}

// Whether the open file is the one the course knows under its name (any
// file is, when the course knows none).
bool is_course_file(FileSystem& files, const EditedHole& edited, FileHandle file)
{
    FileId opened{};
    return !edited.course_file_known || !files.file_id(file, opened) || opened == edited.course_file;
}

// Looks under the course's name: SAVED when the course's own file
// is there (or the course knows none), REPLACED when another file is, and
// REMOVED when none is. A file there that does not open is left to the
// write to find out.
HoleWrite find_course_file(FileSystem& files, const EditedHole& edited)
{
    if (!edited.course_file_known)
        return HoleWrite::SAVED;
    const FileHandle file = files.open(edited.course_file_name, OpenMode::READ);
    if (file == NO_FILE)
        return file_exists(files, edited.course_file_name) ? HoleWrite::SAVED : HoleWrite::REMOVED;
    const bool own = is_course_file(files, edited, file);
    files.close(file);
    return own ? HoleWrite::SAVED : HoleWrite::REPLACED;
}

// What the close of a written file says of it.
HoleWrite closed_write(FileSystem& files, FileHandle file, std::int16_t written)
{
    if (!written) {
        files.discard(file);
        return HoleWrite::FAILED;
    }
    switch (files.close_with_result(file)) {
    case CloseResult::CLOSED: return HoleWrite::SAVED;
    case CloseResult::NOT_CONFIRMED: return HoleWrite::NOT_CONFIRMED;
    case CloseResult::FAILED: break;
    }
    return HoleWrite::FAILED;
}

} // namespace

void note_hole_flags(EditedHole& edited, int cell_count)
{
    for (int cell = 0; cell < cell_count && cell < HOLE_CELLS; ++cell) {
        const int x = cell % PLANE_CELLS % GRID_COLUMNS;
        const int y = cell % PLANE_CELLS / GRID_COLUMNS;
        if (cell < PLANE_CELLS) {
            if (edited.hole.terrain[x][y] == TERRAIN_GREEN)
                edited.has_green = 1;
            if (edited.hole.terrain[x][y] == TERRAIN_TEE)
                edited.has_tee = 1;
        } else if (edited.hole.slope[x][y] == SLOPE_CUP) {
            edited.has_cup = 1;
        }
    }
}

std::int16_t file_exists(FileSystem& files, const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    return files.file_exists(name) ? 1 : 0;
}

std::int16_t set_course_file_name(EditedHole& edited, const char* name)
{
    if (name == nullptr)
        return 0;
    const std::size_t length = std::strlen(name);
    if (length >= static_cast<std::size_t>(FILE_NAME_BYTES))
        return 0;
    std::memcpy(edited.course_file_name, name, length + 1);
    edited.course_file_known = 0;
    edited.course_file = FileId{};
    return 1;
}

std::int16_t load_hole(FileSystem& files, EditedHole& edited, std::int16_t n)
{
    return load_record(files, edited, n);
}

std::int16_t count_holes(FileSystem& files, EditedHole& edited)
{
    const FileHandle file = open_course_file(files, edited);
    if (file == NO_FILE)
        return 0;
    const std::int64_t size_bytes = files.size(file);
    files.close(file);
    if (size_bytes < 0)
        return count_by_loading(files, edited);

    // Loading holes 1 to the last whole one leaves nothing of the earlier
    // ones, so only the last whole hole and the failed load after it need
    // to be done. Past 32,767 holes the count stops, holding hole 32,767.
    const std::int64_t whole_holes = size_bytes / HOLE_RECORD_SIZE;
    if (whole_holes == 0) {
        load_record(files, edited, 1);
        return 0;
    }
    const std::int32_t counted = whole_holes > MAX_HOLES ? MAX_HOLES : static_cast<std::int32_t>(whole_holes);
    if (!load_record(files, edited, counted))
        return count_by_loading(files, edited);
    if (counted == whole_holes && load_record(files, edited, counted + 1))
        return count_by_loading(files, edited); // the file grew meanwhile
    return static_cast<std::int16_t>(counted);
}

HoleWrite write_hole_in_place(FileSystem& files, EditedHole& edited, std::int16_t n, std::int32_t* cut_bytes)
{
    if (cut_bytes != nullptr)
        *cut_bytes = 0;
    if (n < 1)
        return HoleWrite::FAILED; // no such place in any file: no file touched
    // Nothing is done to a file under the name that is not the course's
    // own, not even the cut of a killed Add's part record.
    const HoleWrite found = find_course_file(files, edited);
    if (found != HoleWrite::SAVED)
        return found;
    const std::int32_t cut = files.cut_part_record(edited.course_file_name);
    if (cut_bytes != nullptr && cut > 0)
        *cut_bytes = cut;
    const FileHandle file = files.open(edited.course_file_name, OpenMode::READ_WRITE);
    if (file == NO_FILE) {
        const bool gone = edited.course_file_known && !file_exists(files, edited.course_file_name);
        return gone ? HoleWrite::REMOVED : HoleWrite::FAILED;
    }
    // Checked again on the file opened for writing: another program may
    // have put another file under the name meanwhile.
    if (!is_course_file(files, edited, file)) {
        files.discard(file);
        return HoleWrite::REPLACED;
    }
    std::int16_t written = holds_holes_before(files, file, n);
    if (written)
        written = files.seek(file, record_offset_bytes(n));
    if (written)
        written = write_hole_record(files, file, edited.hole);
    // A hole added at the end that could not be written whole leaves the
    // course at its old length, with no part of a record after it.
    return closed_write(files, file, written);
}

HoleWrite write_hole_as_new_file(FileSystem& files, EditedHole& edited, const char* name, std::int16_t n)
{
    if (n < 1 || name == nullptr || name[0] == '\0' || std::strlen(name) >= static_cast<std::size_t>(FILE_NAME_BYTES))
        return HoleWrite::FAILED;
    const FileHandle file = files.open(name, OpenMode::REPLACE);
    if (file == NO_FILE)
        return HoleWrite::FAILED;
    FileId written_file{};
    const std::int16_t known = files.file_id(file, written_file);
    std::int16_t written = files.seek(file, record_offset_bytes(n));
    if (written)
        written = write_hole_record(files, file, edited.hole);
    const HoleWrite result = closed_write(files, file, written);
    if (result == HoleWrite::SAVED || result == HoleWrite::NOT_CONFIRMED) {
        if (name != edited.course_file_name)
            set_course_file_name(edited, name);
        edited.course_file = written_file;
        edited.course_file_known = known;
    }
    return result;
}

} // namespace tarvell
