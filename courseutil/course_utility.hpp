#pragma once
// courseutil, the course file utility: lists the course files of the
// current directory with their hole counts, lets the user choose an ordered
// list of them, and joins the chosen files into one (Connect) or cuts the
// file under the cursor into one file per hole (Divide).
//
// The parts: the catalogue (course_catalogue), the list screen
// (list_screen), the file pane's cursor (file_cursor), the chosen list
// (chosen_list), the key loop (key_loop), Connect (connect) and Divide
// (divide).

#include "course_utility_state.hpp"
#include "machine.hpp"

namespace tarvell {

// Runs the whole program on the machine and returns its exit status: 0 when
// no file matches "*.dat" or the user quits, 1 after Connect or Divide.
int run_course_utility(Machine& machine);
// The same on a state the caller provides, value-initialised, and can look
// at afterwards.
int run_course_utility(Machine& machine, CourseUtility& state);

} // namespace tarvell
