#pragma once
// Picture art: the readable text form of a picture file. Each picture opens
// with a line "picture N name" (N counting from 0 in order), followed by one
// line a row, '#' for a lit pixel and '.' for an unlit one, 1 to 640 pixels
// wide. Lines starting with ';' and blank lines are ignored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvell::tools {

struct ArtResult {
    bool ok = false;
    std::vector<std::uint16_t> words; // the picture file's words, in order
    int picture_count = 0;
    int error_line = 0; // 1-based line of the first fault
    std::string error;  // what is wrong there
};

// Turns picture art into the words of a picture file.
ArtResult parse_picture_art(std::string_view text);

// Reads and parses the picture art in the file at path; on failure says
// why on standard error ("PATH: cannot be read", "PATH:LINE: message") and
// gives a result that is not ok.
ArtResult read_picture_art_file(const char* path);

// The words as little-endian bytes, as the file holds them.
std::vector<std::uint8_t> picture_file_bytes(const std::vector<std::uint16_t>& words);

} // namespace tarvell::tools
