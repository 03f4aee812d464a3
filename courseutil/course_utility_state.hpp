#pragma once
// Everything the course file utility keeps while it runs, in one plain
// structure: a value-initialised one is the state at start.

#include "chosen_list.hpp"
#include "connect.hpp"
#include "course_catalogue.hpp"
#include "divide.hpp"
#include "file_cursor.hpp"

namespace tarvell {

struct CourseUtility {
    CourseCatalogue catalogue;
    ChosenList chosen;
    FileCursor cursor;
    ConnectJob connect;
    DivideJob divide;
};

} // namespace tarvell
