#include "courseutil/console_text.hpp"

#include <cstdarg>
#include <cstdio>

namespace tarvell {

void print_text(Machine& machine, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    // Written in pieces so the line ends can be widened without a second
    // buffer: everything up to a "\n", then "\r\n".
    char piece[128];
    int used = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (used + 3 > static_cast<int>(sizeof piece)) {
            piece[used] = '\0';
            machine.write_output(piece);
            used = 0;
        }
        if (*p == '\n')
            piece[used++] = '\r';
        piece[used++] = *p;
    }
    piece[used] = '\0';
    machine.write_output(piece);
}

} // namespace tarvell
