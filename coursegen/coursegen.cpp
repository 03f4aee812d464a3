#include "coursegen/coursegen.hpp"

#include "screenlib/console.hpp"
#include "course/course_file.hpp"
#include "coursegen/hole_layout.hpp"

#include <ctime>

namespace tarvell {

namespace {

void choose_hole_count(Machine& machine, Coursegen& state)
{
    for (;;) {
        const std::uint8_t key = wait_character_key(machine);
        if (key == '1' || key == '2') {
            state.num_holes = key == '1' ? 18 : 9;
            machine.write_char(key);
            return;
        }
    }
}

// Writes the holes into the open file; 1 when every byte was written.
std::int16_t write_course(Machine& machine, FileHandle file, Coursegen& state, RandomSource& random)
{
    for (int i = 0; i < state.num_holes; ++i) {
        lay_out_hole(state.hole, state.par_list[i], random);
        if (!write_hole_record(machine.files(), file, state.hole))
            return 0;
    }
    return 1;
}

} // namespace

int run_coursegen(Machine& machine, RandomSource& random, Coursegen& state)
{
    random.seed(static_cast<std::uint16_t>(static_cast<unsigned long long>(std::time(nullptr)) & 0xFFFF));
    reset_par_list(state.par_list);

    machine.write_output("-- Random Course Maker for TARVELL -- (by N.Quorvelle)\n");
    machine.write_output("[1] 18 holes\n[2]  9 holes\n->");
    choose_hole_count(machine, state);
    shuffle_par_list(state.par_list, state.num_holes, random);

    machine.write_output("\nFilename:");
    // A longer line is refused whole: cut, it would name another file.
    const bool name_fits = machine.read_line(state.file_name, COURSE_NAME_BYTES) != 0;
    // The name typed may hold bytes a terminal would obey: the messages show
    // them escaped.
    escape_text_into(state.file_name, state.shown_name, sizeof state.shown_name);
    if (!name_fits) {
        machine.print("\n%s can't be opened.", state.shown_name);
        return COURSEGEN_FAILED;
    }

    if (file_exists(machine.files(), state.file_name)) {
        machine.print("\n%s already exists. Overwrite?(y/n)", state.shown_name);
        const std::uint8_t answer = wait_character_key(machine);
        if (answer != 'y' && answer != 'Y')
            return COURSEGEN_FAILED;
    }

    FileSystem& files = machine.files();
    // The course takes the name only once it is whole: an overwritten
    // course is the old one or the complete new one, whatever happens.
    const FileHandle file = files.open(state.file_name, OpenMode::REPLACE);
    if (file == NO_FILE) {
        machine.print("\n%s can't be opened.", state.shown_name);
        return COURSEGEN_FAILED;
    }
    if (!files.finish(file, write_course(machine, file, state, random))) {
        machine.print("\n%s can't be written.", state.shown_name);
        if (files.kept_new_content()[0] != '\0') {
            machine.write_output("\n");
            escape_text_into(files.kept_old_content(), state.shown_old_copy, sizeof state.shown_old_copy);
            escape_text_into(files.kept_new_content(), state.shown_new_copy, sizeof state.shown_new_copy);
            if (files.kept_old_content()[0] != '\0')
                machine.print(OUTPUT_DAMAGED_TEXT, state.shown_name, state.shown_old_copy, state.shown_new_copy);
            else
                machine.print(OUTPUT_KEPT_TEXT, state.shown_name, state.shown_new_copy);
        }
        return COURSEGEN_FAILED;
    }
    machine.write_output("\nWrite completed.");
    return COURSEGEN_DONE;
}

int run_coursegen(Machine& machine, RandomSource& random)
{
    Coursegen state;
    return run_coursegen(machine, random, state);
}

} // namespace tarvell
