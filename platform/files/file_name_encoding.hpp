#pragma once
// File names between the programs and the host. The programs keep a name
// one byte a character, and a name typed on the keyboard holds the
// characters beyond ASCII as their Latin-1 bytes (a German "ü" is 0xFC);
// the host's names are UTF-8. The two rules below turn one into the other
// so that a typed "grün.dat" is "grün.dat" on disk, and what a program is
// shown of a folder opens the same file again.

#include <string>
#include <string_view>

namespace tarvell {

// Whether text is whole, well-formed UTF-8 (ASCII included).
bool is_utf8(std::string_view text);

// The name on disk of a file the program names. ASCII, and a name that is
// UTF-8 already (one given on the command line), stay as they are. Any
// other name is taken as Latin-1 and written in UTF-8, unless that name
// names nothing while the bytes as they are name a file (one made by an
// older program): then those bytes are kept, so the file still opens.
std::string disk_file_name(std::string_view name);

// The name a program is shown for a name on disk: a UTF-8 name whose
// characters all fit in one byte, given as those bytes when they are not
// UTF-8 themselves (so disk_file_name turns them back into this very
// name); any other name as it is.
std::string program_file_name(std::string_view disk_name);

// Whether a name on disk holds a control character: C0 (below 20h), DEL,
// or C1 (U+0080 to U+009F in UTF-8; the bytes 80h to 9Fh of a name that
// is not UTF-8). No program makes such a name: a terminal would act on it.
bool has_control_character(std::string_view disk_name);

} // namespace tarvell
