#pragma once
// The terminal host: shows the 640 x 200 screen inside a text terminal and
// takes its keys. Pixels are shown as a sixel or kitty image in the
// window's shape where the terminal answers that it can show them, and as
// braille characters everywhere else (see braille_renderer.hpp): every pixel
// where the terminal is large enough, else from 80 x 24 cells up the text
// view of the screen's words (text_view_renderer.hpp); keys come
// from the terminal's escape sequences (see key_decoder.hpp in terminal_input).
// When a program ends right after printing text, the terminal keeps its
// last screen, says "<program> ended: press a key" on its last row and is
// given back on the next key, as the window host does.
//
// It takes TARVELL_TERMINAL_GRAPHICS from the settings (settings.hpp):
// braille, sixel or kitty forces a way of showing pixels, and then the
// terminal is asked nothing. It reads, when it opens:
//   TMUX, STY                  set inside tmux or GNU screen, which would
//                              take the kitty graphics query as a title: it
//                              is not sent there (terminal_reply_parser.hpp).

#include "platform/host.hpp"
#include "platform/host_request.hpp"

#include <memory>
#include <string>

namespace tarvell {

// Opens the terminal host on standard input and output; nullptr with the
// reason in error when it cannot (either is no terminal).
std::unique_ptr<Host> open_terminal_host(const HostRequest& request, std::string& error);

} // namespace tarvell
