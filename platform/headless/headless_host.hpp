#pragma once
// The headless host: runs a graphics program with no display, for tests,
// scripted runs and pictures for the documentation. It is chosen with
// TARVELL_DISPLAY=headless and takes from the settings (settings.hpp):
//   TARVELL_KEYS        a key script (see key_script.hpp), or
//   TARVELL_KEYS_FILE   the name of a file holding one (not both);
//   TARVELL_SCREENSHOT  a PNG file for the final screen, however the
//                       program ends;
//   TARVELL_SCREEN_TEXT a text file for the words of the final screen
//                       (screen_text_file.hpp).
// Keys are given one at each wait, at once; {shot:FILE} and {text:FILE}
// actions write the screen, or its words, when the program next waits for
// a key. A screen text that cannot be written counts as a screenshot does. When the script has no key
// left and the program waits for one, the program ends with exit status 3
// after a line on standard error. A screenshot that cannot be written (or
// a {shot:} the program ended before) is told on standard error when it
// happens, the run goes on, and the process then ends with exit status 1
// (Host::exit_status). File names in these lines have their control
// characters escaped (escaped_text.hpp). Console text of text-mode programs
// goes to standard output.

#include "platform/host.hpp"
#include "platform/host_request.hpp"

#include <memory>
#include <string>

namespace tarvell {

// Exit status of a program whose key script ran out while it waited.
inline constexpr int HEADLESS_KEYS_USED_UP_STATUS = 3;
// Exit status of a run in which a screenshot asked for was not written.
inline constexpr int HEADLESS_SHOT_MISSING_STATUS = 1;

// Opens the headless host with the request's settings; nullptr with the
// reason in error when it cannot (a malformed key script, which the
// settings have refused already).
std::unique_ptr<Host> open_headless_host(const HostRequest& request, std::string& error);

} // namespace tarvell
