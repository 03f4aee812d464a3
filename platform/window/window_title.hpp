#pragma once
// The window's title: the program and its course file, and after the
// program has ended while its last words are still on the screen, a note
// that the window waits for a key.

#include <string>

namespace tarvell {

// A UTF-8 title. Names that are not UTF-8 (a course file named in another
// encoding) are shown byte by byte as Latin-1 rather than refused; control
// characters become "?".
std::string window_title(const char* program_name, const char* document_name, bool program_ended);

} // namespace tarvell
