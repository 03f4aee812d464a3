#pragma once
// A notice on the desktop, for a program started from the menu, where no
// terminal shows what it writes on standard error: a notification through
// notify-send (libnotify) when the desktop has it, else X's message box
// (xmessage) when that is there. Nothing happens when neither is, or when
// standard error is a terminal, which shows the message itself.

#include <string>

namespace tarvell {

// Shows title and text as a desktop notification of program when a
// display is named and standard error is no terminal; waits a moment for
// the program that shows it, never long.
void tell_the_desktop(const char* program, const std::string& title, const std::string& text);

} // namespace tarvell
