#pragma once
// The one UTF-8 decoder of the system, for text from outside (file names,
// the window system's typed text, a terminal's bytes). Only well-formed
// UTF-8 is a character: overlong forms, UTF-16 surrogates (U+D800 to
// U+DFFF), code points past U+10FFFF, stray continuation bytes and lead
// bytes that no sequence starts with are not.

#include <cstddef>
#include <string_view>

namespace tarvell {

struct Utf8Character {
    char32_t code_point = 0;
    // Bytes of the sequence; 0 when text does not start with a whole
    // well-formed one (or is empty). An ASCII byte is a sequence of 1.
    std::size_t length = 0;
    // With length 0: text is the start of a well-formed sequence that the
    // bytes after it may still complete (for bytes that come one at a time).
    bool cut_short = false;
};

// The character that text starts with.
Utf8Character decode_utf8(std::string_view text);

} // namespace tarvell
