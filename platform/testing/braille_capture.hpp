#pragma once
// Reading braille text back into pixels, for tests that check what a
// terminal shows: the text of a terminal's rows (as capture-pane gives it,
// or as a model terminal holds it), each cell a braille character or a
// blank, turned into the 640 x 200 screen it shows at full size.

#include "platform/machine/video_memory.hpp"

#include <string>
#include <vector>

namespace tarvell::testing {

// Splits UTF-8 text into lines of code points (a bad byte becomes U+FFFD).
std::vector<std::u32string> utf8_lines(const std::string& text);

// The pixels of the first 50 rows of 320 cells; a missing cell or row is
// blank. False, with the place in error, when a cell is neither a blank
// nor a braille character.
bool pixels_from_braille(const std::vector<std::u32string>& rows, FrameBuffer& out, std::string& error);

// A terminal of the given size that understands what the braille renderer
// sends: cursor moves (CUP, CUF), clearing (ED 2, EL), SGR (ignored) and
// UTF-8 text, written without wrapping.
class ModelTerminal {
public:
    ModelTerminal(int columns, int rows);
    void write(const std::string& bytes);
    const std::vector<std::u32string>& rows() const { return cells_; }

private:
    void put(char32_t character);
    void control(char final_byte, const std::string& parameters);

    int columns_;
    int rows_;
    std::vector<std::u32string> cells_;
    int column_ = 0;
    int row_ = 0;
};

} // namespace tarvell::testing
