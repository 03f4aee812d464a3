#include "course/course_file.hpp"

#include "screenlib/console.hpp"

#include <cstring>

namespace tarvell {

namespace {

constexpr const char* BLANKS_21 = "                     ";
constexpr const char* BLANKS_22 = "                      ";
constexpr const char* BLANKS_27 = "                           ";
constexpr const char* SAVED_MESSAGE = "Saved.Hit any key          ";
constexpr const char* SAVE_FAILED_MESSAGE = "Save failed.Hit any key    ";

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
    const FileHandle file = files.open(edited.course_file_name, OpenMode::READ);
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

// Shows the end of a save on the prompt row until a key is pressed.
void show_save_result(Machine& machine, ConsoleInput& input, std::int16_t prompt_row, const char* message)
{
    write_text_at(machine, 0, prompt_row, message);
    wait_console_key(machine, input);
    write_text_at(machine, 0, prompt_row, BLANKS_27);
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
    return 1;
}

std::int16_t load_hole(FileSystem& files, EditedHole& edited, std::int16_t n)
{
    return load_record(files, edited, n);
}

std::int16_t count_holes(FileSystem& files, EditedHole& edited)
{
    const FileHandle file = files.open(edited.course_file_name, OpenMode::READ);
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

void save_hole(Machine& machine, ConsoleInput& input, EditedHole& edited, std::int16_t n, std::int16_t prompt_row)
{
    FileSystem& files = machine.files();
    if (n < 1) {
        // No such place in any file: refused before a file is touched.
        show_save_result(machine, input, prompt_row, SAVE_FAILED_MESSAGE);
        return;
    }
    if (file_exists(files, edited.course_file_name)) {
        // The course is changed in place, in the 602 bytes of hole n only.
        const FileHandle file = files.open(edited.course_file_name, OpenMode::READ_WRITE);
        std::int16_t saved = file != NO_FILE && holds_holes_before(files, file, n);
        if (saved)
            saved = files.seek(file, record_offset_bytes(n));
        if (saved)
            saved = write_hole_record(files, file, edited.hole);
        // A hole added at the end that could not be written whole leaves the
        // course at its old length, with no part of a record after it.
        if (file != NO_FILE)
            saved = files.finish(file, saved);
        show_save_result(machine, input, prompt_row, saved ? SAVED_MESSAGE : SAVE_FAILED_MESSAGE);
        return;
    }

    // A name is taken as the course's only once the hole is saved under it.
    char previous_name[FILE_NAME_BYTES];
    std::memcpy(previous_name, edited.course_file_name, sizeof previous_name);
    write_text_at(machine, 0, prompt_row, BLANKS_21);
    write_text_at(machine, 0, prompt_row, "filename:");
    cursor_on(machine);
    char typed[FILE_NAME_BYTES] = {};
    const std::int16_t fit = machine.read_line(typed, FILE_NAME_BYTES);
    cursor_off(machine);
    // A line too long for a name is refused as a whole, like no name at
    // all: cutting it could name some other file.
    if (fit && file_exists(files, typed)) {
        write_text_at(machine, 0, prompt_row, typed);
        write_text(machine, " Overwrite OK?(Y/N)");
        std::uint8_t answer = 0;
        do
            answer = wait_character_key(machine);
        while (answer != 'y' && answer != 'Y' && answer != 'n' && answer != 'N');
        if (answer == 'n' || answer == 'N') {
            write_text_at(machine, 0, prompt_row, BLANKS_22);
            edited.course_file_name[0] = '\0';
            return;
        }
    }

    // The new file holds this record alone, at its place; it takes the
    // name only once written whole.
    const FileHandle file = fit ? files.open(typed, OpenMode::REPLACE) : NO_FILE;
    std::int16_t saved = file != NO_FILE ? files.seek(file, record_offset_bytes(n)) : 0;
    if (saved)
        saved = write_hole_record(files, file, edited.hole);
    if (file != NO_FILE)
        saved = files.finish(file, saved);
    if (saved)
        std::memcpy(edited.course_file_name, typed, sizeof typed);
    else
        std::memcpy(edited.course_file_name, previous_name, sizeof previous_name);
    show_save_result(machine, input, prompt_row, saved ? SAVED_MESSAGE : SAVE_FAILED_MESSAGE);
}

} // namespace tarvell
