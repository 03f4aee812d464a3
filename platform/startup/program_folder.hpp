#pragma once
// The folder of the running program, from which it finds what is
// installed beside it (its data, the window host module).

#include <cstdint>
#include <span>

namespace tarvell {

// Writes the folder of the running program's file, NUL-terminated, into
// folder ("/" for a program at the root): 1, or 0 (folder empty) when it
// cannot be read or does not fit.
std::int16_t program_folder(std::span<char> folder);

} // namespace tarvell
