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
//
// Each "\n" of the utility's messages reaches the console as carriage
// return and line feed (machine.print with LineEnd::CR_LF), as the DOS C
// library's text streams wrote it, so that the next line starts at the
// left edge.

#include "courseutil/chosen_list.hpp"
#include "courseutil/connect.hpp"
#include "courseutil/course_catalogue.hpp"
#include "courseutil/divide.hpp"
#include "courseutil/file_clicks.hpp"
#include "courseutil/file_cursor.hpp"
#include "platform/machine.hpp"

namespace tarvell {

// Everything the utility keeps while it runs, in one plain structure: a
// value-initialised one is the state at start.
struct Courseutil {
    CourseCatalogue catalogue;
    ChosenList chosen;
    FileCursor cursor;
    FileClicks clicks; // the mouse over the file pane
    ConnectJob connect;
    DivideJob divide;
};

// Runs the whole program on the machine and returns its exit status: 0 when
// no file matches "*.dat" or the user quits, 1 after Connect or Divide.
int run_courseutil(Machine& machine);
// The same on a state the caller provides, value-initialised, and can look
// at afterwards.
int run_courseutil(Machine& machine, Courseutil& state);

} // namespace tarvell
