#pragma once
// Where the programs find the data files they read (the editor's picture
// file): in the current folder first, as they always did, and then beside
// the installed programs, in <program folder>/../share/tarvell/ (the part
// after the program folder comes from the install layout, so an installed
// tree can be moved). The build tree has the same shape: bin/ and
// share/tarvell/ side by side.

#include "platform/files/file_system.hpp"

#include <cstdint>
#include <span>

namespace tarvell {

// Room for a path that names a data file.
inline constexpr int DATA_PATH_BYTES = 4096;

// The path of name in the installed data folder, written NUL-terminated
// into path: 1, or 0 (path empty) when the program's folder cannot be read
// or the path does not fit.
std::int16_t installed_data_path(const char* name, std::span<char> path);

// The file the program reads for name: name itself when the current folder
// has a regular file of that name, else the installed copy when that one
// exists, else name again (whose open then fails as it always did).
// Always 1 with a NUL-terminated path, 0 only when name itself does not fit.
std::int16_t find_data_file(FileSystem& files, const char* name, std::span<char> path);

} // namespace tarvell
