// courseview: draws a course file's holes into one PNG picture.

#include "courseview/courseview.hpp"

int main(int argc, char** argv)
{
    const tarvell::CourseviewSetting setting;
    return tarvell::run_courseview(argc, argv, setting);
}
