#pragma once
// The screen's words as a plain text file: the 25 rows of the console's
// 80 x 25 grid, each ended by a line feed, with every word of the text
// layer in its cell (screen_text.hpp), a blank wherever the screen shows
// pixels that are no text, and the blanks at a row's end left out. For
// tests and users that read what a program shows without looking at it.

#include "platform/text_layer.hpp"
#include "platform/video_memory.hpp"

#include <string>

namespace tarvell {

// Writes the words of video to path. The text takes the name only once it
// is whole, as every file the programs write (platform/output_file.hpp): a
// failure leaves what was there as it was, and a file replaced keeps its
// mode, owner and links. A name that is neither a regular file nor new (a
// device, a pipe, a folder) is refused. Returns false, with the reason in
// error, when it cannot be written.
bool write_screen_text(const FrameBuffer& video, const TextLayer& layer, const char* path, std::string& error);

} // namespace tarvell
