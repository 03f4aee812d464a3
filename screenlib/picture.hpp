#pragma once
// Pictures and the picture file: a file of pictures, each a run of rows
// (a width word, then ceil(width / 8) data words whose low bytes hold the
// pixels) ending with a word 0; all words little-endian.

#include "platform/files/file_system.hpp"
#include "platform/machine/video_memory.hpp"

#include <cstdint>
#include <span>

namespace tarvell {

inline constexpr int PICTURE_WORDS = 70; // the editor's array for one picture

// Copies picture k (k <= 0 means 0) of the file into words, exactly as
// stored: 1 when it was copied whole, 0 when the file cannot be opened, ends
// first, holds a width above 640, or the picture does not fit the array.
std::int16_t load_picture(FileSystem& files, const char* file_name, std::int16_t k, std::span<std::uint16_t> words);

// Copies pictures first, first + 1, ... of the file into the arrays, in
// one reading of the file, each as load_picture would: the number copied
// whole before the first that could not be (0 when the file cannot be
// opened or has no picture first).
std::int16_t load_pictures_in_order(FileSystem& files, const char* file_name, std::int16_t first,
                                    std::span<std::uint16_t[PICTURE_WORDS]> pictures);

// Draw a loaded picture with its top left pixel at (x, y): put_picture
// opaque (exactly the row's pixels written), or_picture OR-ed (whole data
// bytes, padding bits included). Rows stop at the array's end, pixels at the
// screen's edges.
void put_picture(FrameBuffer& screen, std::span<const std::uint16_t> picture, std::int16_t x, std::int16_t y);
void or_picture(FrameBuffer& screen, std::span<const std::uint16_t> picture, std::int16_t x, std::int16_t y);

// The same, straight from the file; 1 when picture k was drawn whole, 0
// otherwise (what was drawn before the failing read stays).
std::int16_t put_picture_from_file(FileSystem& files, FrameBuffer& screen, const char* file_name, std::int16_t k,
                                   std::int16_t x, std::int16_t y);
std::int16_t or_picture_from_file(FileSystem& files, FrameBuffer& screen, const char* file_name, std::int16_t k,
                                  std::int16_t x, std::int16_t y);

} // namespace tarvell
