#include "courseutil/courseutil.hpp"

#include "screenlib/console.hpp"
#include "courseutil/key_loop.hpp"
#include "courseutil/list_screen.hpp"

namespace tarvell {

int run_courseutil(Machine& machine, Courseutil& state)
{
    state.cursor = FileCursor{0, 0};
    state.chosen = ChosenList{};

    // Nothing to list at all: the screen is left as it was.
    if (scan_course_files(machine, state.catalogue) == -1)
        return 0;

    // The text cursor shows only while the Connect file name is typed.
    cursor_off(machine);
    draw_screen_texts(machine.video(), state.catalogue);
    // The chosen pane shows only its frame until something is added.
    draw_list_screen(machine.video(), state.catalogue, Pane::FILES, 0, state.catalogue.count, state.chosen.entries);
    return run_key_loop(machine, state);
}

int run_courseutil(Machine& machine)
{
    Courseutil state{};
    return run_courseutil(machine, state);
}

} // namespace tarvell
