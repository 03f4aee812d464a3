#pragma once
// The utility's standard output. Each "\n" of a message reaches the console
// as carriage return and line feed, as the DOS C library's text streams
// wrote it, so that the next line starts at the left edge.

#include "platform/machine.hpp"

namespace tarvell {

// Formats like printf (output beyond 1 KB is cut) and writes the text.
void print_text(Machine& machine, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace tarvell
