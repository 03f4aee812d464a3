#pragma once
// Names for a result built beside its final place and moved there at the
// end, so that a file is never truncated while it is still being read and
// never replaced by a half-written one.

#include "file_system.hpp"

#include <cstdint>

namespace tarvell {

// Room for a directory part of up to 79 characters and the file name.
inline constexpr int WORK_NAME_BYTES = 96;

// Writes into buffer (size bytes) the name of a file that does not exist,
// in the directory of beside (its part up to the last "/"). 1, or 0 when no
// free name was found or it would not fit.
std::int16_t make_temporary_name(FileSystem& files, const char* beside, char* buffer, int size);

} // namespace tarvell
