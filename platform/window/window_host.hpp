#pragma once
// The window host: the graphics programs in a desktop window, as they
// looked on the PC's screen. It shows video memory as the 640 x 200 screen,
// lit pixels white on black, with the console cursor blinking over it
// while it is on, and turns the desktop's key events into the PC's key
// codes (key_translation.hpp) with the live shift state.
//
// A frame is drawn only when video memory or the cursor changed; waits for
// keys sleep on the window system's events. The title names the program,
// its course file and hole as the program last told them
// (Host::set_document).
//
// Closing the window puts Esc into the keyboard buffer, so that the program
// leaves as Esc makes it (the editor asks first); a close while the Esc of
// the close before is still the last key given (the editor at its question,
// or busy), or when the keyboard buffer is full, ends the program with
// status 0. When a program ends right after printing text, the window keeps
// its last screen, says so in its title and closes on the next key or a
// close.
//
// Keys the window keeps for itself: Alt+Enter toggles desktop full screen
// (the picture keeps its shape, with black bars), Print Screen saves video
// memory as the next free "<course>-<n>.png" (screenshot_file.hpp) and says
// where on standard error.
//
// Read from the environment when the window opens, besides the shape and
// size settings of window_layout.hpp:
//   TARVELL_PRESENT_LOG   a file to which a line is appended for each key
//                         press taken ("key <us>") and each frame shown
//                         ("present <us>"), in microseconds of the system
//                         clock (CLOCK_REALTIME); for measuring latency.

#include "platform/machine/host.hpp"
#include "platform/machine/host_request.hpp"

#include <memory>
#include <string>

namespace tarvell {

// Opens the window host; nullptr with the reason in error when it cannot
// (no display, a window system that refuses).
std::unique_ptr<Host> open_window_host(const HostRequest& request, std::string& error);

} // namespace tarvell
