#pragma once
// Two-colour pictures as PNG files of one bit a pixel, greyscale, 1 white:
// the bits of a line are packed as the PC's video memory packs them, so a
// screen line is written as it lies. One encoder, which writes either into
// memory or to an open file.

#include "platform/machine/pixel_shape.hpp"
#include "platform/machine/video_memory.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvell {

// How hard the encoder compresses. STANDARD is what libpng's defaults made
// of these pictures (zlib level 6, no filter: libpng's choice below 8 bits
// a pixel), for the screen-sized pictures. FAST is for large pictures
// written while someone waits (courseview's): zlib's fastest level and the
// Up filter, which makes a row that repeats the one above (each line the
// 4:3 shape shows twice or three times, the blank rows between panels) all
// zero bytes; on an 18-hole course it is both faster and smaller than no
// filter at that level, and a line given again (the same pointer as the
// line above) costs next to nothing. SMALLEST takes zlib's best level and
// no filter: on rows of one bit a pixel, whose bytes hold eight pixels
// each, the filters that work on byte values gain nothing there, and
// libpng's choice among them made the file larger than none.
enum class PngCompression : std::uint8_t { STANDARD, FAST, SMALLEST };

// The lines of a picture made while it is encoded, for a picture too large
// to be held whole (courseview's): each line is asked for once, in order
// from 0. A line that is the line above again is best given as the same
// pointer; the bytes of a line given stay as they are until the line after
// the next is asked for. A null line stops the encoding, which then fails.
class PictureLines {
public:
    virtual const std::uint8_t* line(int y) = 0;

protected:
    ~PictureLines() = default;
};

struct OneBitPicture {
    int width_px = 0;
    int height_px = 0;
    // Where each of the height_px lines starts: (width_px + 7) / 8 bytes,
    // the leftmost pixel in the top bit of the first byte, 1 for white.
    std::vector<const std::uint8_t*> lines;
    // Where the lines come from instead, when it is set.
    PictureLines* made_lines = nullptr;
    PngCompression compression = PngCompression::STANDARD;
};

// The shown part of video memory as a picture: 640 x 200, a line of it
// where video memory keeps that line (the picture points into screen).
OneBitPicture screen_picture(const FrameBuffer& screen);

// The screen at the shape a window shows it: 640 x 480 for the 4:3
// monitor, each line repeated as the window repeats it (monitor_shape.hpp),
// or the 640 x 200 of screen_picture for square pixels.
OneBitPicture shaped_screen_picture(const FrameBuffer& screen, PixelAspect aspect);

// Encodes the picture into png. False, with the reason in error and png
// unchanged, when it cannot be made (no lines, out of memory).
bool encode_one_bit_png(const OneBitPicture& picture, std::vector<std::uint8_t>& png, std::string& error);

// Writes the picture to file through the stream's own buffer; the caller
// opens the file and closes it (and a failed close is a failed write too).
// False, with libpng's reason in error, when a write failed on the way.
bool write_one_bit_png(const OneBitPicture& picture, std::FILE* file, std::string& error);

} // namespace tarvell
