#pragma once
// A one-bit picture written as a PNG file, the one way every picture file
// of the programs is written (the headless host's screenshots, the
// window's, courseview's course pictures): through an output of the file
// layer (platform/output_file.hpp) and the file calls it is given, so that
// the name gets the picture only once it is whole. A failed write or a
// full disk leaves what was under the name as it was; a picture replaced
// keeps its mode, owner and links, and a symlink to a picture has its
// target replaced. A name that is not a regular file (a FIFO, a device
// such as /dev/null, a socket, a folder, a dangling symlink) is refused
// without being opened, so a FIFO with no reader never blocks the write.
// "-" is standard output, for a pipe.

#include "platform/file_calls.hpp"
#include "platform/png/one_bit_png.hpp"

#include <cstdint>
#include <string>

namespace tarvell {

// The name that stands for standard output.
inline constexpr const char* STANDARD_OUTPUT_NAME = "-";

enum class PictureName : std::int16_t {
    ANY_FILE, // a regular file (replaced), a new name, or "-"
    NEW_NAME, // a name with nothing under it; anything there is left alone
};

enum class PictureWrite : std::int16_t {
    WRITTEN,
    FAILED,     // with the reason given
    NAME_TAKEN, // NEW_NAME only: something is under the name (or came there
                // while the picture was written); nothing was changed
};

// Writes picture to name as the rule allows. On FAILED, reason is one line
// without the name: the system's reason ("No space left on device"), "it
// is not a regular file", or the encoder's.
PictureWrite write_png_file(FileCalls& calls, const char* name, const OneBitPicture& picture, PictureName rule,
                            std::string& reason);

} // namespace tarvell
