// courseview: draws a course file's holes into one PNG picture.

#include "courseview/courseview.hpp"

#include <climits>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The installed data is found from the program's own folder.
    char path[PATH_MAX] = {};
    tarvell::CourseviewSetting setting;
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        const std::string program(path, static_cast<std::size_t>(length));
        setting.program_folder = program.substr(0, program.find_last_of('/'));
    }
    return tarvell::run_courseview(argc, argv, setting);
}
