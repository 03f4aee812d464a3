#pragma once
// The title of the window or the browser tab: the program, its course file
// and, for a program that works on one hole at a time, that hole
// ("vendrall - demo.dat - hole 3/18"), and after the program has ended
// while its last words are still on the screen, a note that the window
// waits for a key.

#include <cstdint>
#include <string>

namespace tarvell {

// A title in valid UTF-8. Names that are not UTF-8 (a course file named in
// another encoding) are shown byte by byte as Latin-1 rather than refused;
// control characters become "?": C0 and DEL, and C1 (U+0080 to U+009F),
// whether in UTF-8 or as Latin-1 bytes 0x80 to 0x9F.
// The hole is named when holes is above 0.
std::string window_title(const char* program_name, const char* document_name, std::int16_t hole, std::int16_t holes,
                         bool program_ended);

// A title without a hole.
inline std::string window_title(const char* program_name, const char* document_name, bool program_ended)
{
    return window_title(program_name, document_name, 0, 0, program_ended);
}

} // namespace tarvell
