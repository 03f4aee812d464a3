#include "editor/save_dialog.hpp"

#include <cstring>

namespace tarvell {

namespace {

constexpr const char* BLANKS_21 = "                     ";
constexpr const char* BLANKS_22 = "                      ";
constexpr int MESSAGE_COLUMNS = 29; // the widest message

// Shows a message on the prompt row until a key is pressed, then blanks it.
void show_until_key(Machine& machine, ConsoleInput& input, std::int16_t prompt_row, const char* message)
{
    write_text_at(machine, 0, prompt_row, message);
    wait_console_key(machine, input);
    char blanks[MESSAGE_COLUMNS + 1] = {};
    std::memset(blanks, ' ', std::strlen(message));
    write_text_at(machine, 0, prompt_row, blanks);
}

const char* message_of(HoleWrite result)
{
    switch (result) {
    case HoleWrite::SAVED: return SAVED_MESSAGE;
    case HoleWrite::NOT_CONFIRMED: return NOT_CONFIRMED_MESSAGE;
    case HoleWrite::REPLACED: return FILE_REPLACED_MESSAGE;
    case HoleWrite::REMOVED: return FILE_REMOVED_MESSAGE;
    case HoleWrite::FAILED: break;
    }
    return SAVE_FAILED_MESSAGE;
}

// " Overwrite OK?(Y/N)" after the name, until y, Y, n or N; true for yes.
bool overwrite_confirmed(Machine& machine, const char* name, std::int16_t prompt_row)
{
    write_text_at(machine, 0, prompt_row, name);
    write_text(machine, " Overwrite OK?(Y/N)");
    std::uint8_t answer = 0;
    do
        answer = wait_character_key(machine);
    while (answer != 'y' && answer != 'Y' && answer != 'n' && answer != 'N');
    return answer == 'y' || answer == 'Y';
}

} // namespace

void save_hole(Machine& machine, ConsoleInput& input, EditedHole& edited, std::int16_t n, std::int16_t prompt_row)
{
    FileSystem& files = machine.files();
    if (n < 1) {
        // No such place in any file: refused before a file is touched.
        show_until_key(machine, input, prompt_row, SAVE_FAILED_MESSAGE);
        return;
    }
    const bool named = edited.course_file_name[0] != '\0';
    if (file_exists(files, edited.course_file_name) || (named && edited.course_file_known)) {
        // The course is changed in place, in the 602 bytes of hole n only,
        // when its name still leads to its file; otherwise the user is told
        // and names the file anew.
        std::int32_t cut_bytes = 0;
        const HoleWrite result = write_hole_in_place(files, edited, n, &cut_bytes);
        if (cut_bytes > 0)
            show_until_key(machine, input, prompt_row, PART_HOLE_CUT_MESSAGE);
        show_until_key(machine, input, prompt_row, message_of(result));
        if (result != HoleWrite::REPLACED && result != HoleWrite::REMOVED)
            return;
    }

    write_text_at(machine, 0, prompt_row, BLANKS_21);
    write_text_at(machine, 0, prompt_row, "filename:");
    cursor_on(machine);
    char typed[FILE_NAME_BYTES] = {};
    const std::int16_t fit = machine.read_line(typed, FILE_NAME_BYTES);
    cursor_off(machine);
    // A line too long for a name is refused as a whole, like no name at
    // all: cutting it could name some other file.
    if (fit && file_exists(files, typed) && !overwrite_confirmed(machine, typed, prompt_row)) {
        write_text_at(machine, 0, prompt_row, BLANKS_22);
        set_course_file_name(edited, "");
        return;
    }
    // The new file holds this record alone, at its place; the course takes
    // its name only once it is written whole.
    const HoleWrite result = fit ? write_hole_as_new_file(files, edited, typed, n) : HoleWrite::FAILED;
    show_until_key(machine, input, prompt_row, message_of(result));
}

} // namespace tarvell
