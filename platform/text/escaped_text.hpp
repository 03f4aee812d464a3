#pragma once
// Text from outside the program (a file name, a setting's value, a piece of
// a key script) made safe to put into a message for a terminal, where a
// control character would be obeyed instead of shown: "\x1b]0;...\a" would
// set the terminal's title, and a raw 0x9B starts a control sequence on a
// terminal that reads 8-bit controls.
//
// The rule, the same in every message:
//   - C0 controls (0x00 to 0x1F) and DEL (0x7F) are written as \xNN, with two
//     uppercase hex digits;
//   - C1 controls are written so too, byte by byte: both raw bytes 0x80 to
//     0x9F and the UTF-8 forms of U+0080 to U+009F (C2 80 to C2 9F), which
//     some terminals obey as well;
//   - every other byte that is not part of well-formed UTF-8 (as
//     utf8_decoder.hpp reads it: a stray continuation byte, a cut or
//     overlong sequence, a surrogate, a code point past U+10FFFF) is
//     written as \xNN, so that what is shown is always valid UTF-8;
//   - well-formed UTF-8 of any other character is kept, so that a name such
//     as "grün.png" reads as itself, and so is printable ASCII.
// The backslash itself is kept: escaped text escaped again stays the same,
// so a message may be escaped where it is made and once more where it is
// written.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvell {

// text with its control characters and ill-formed bytes escaped as above.
std::string escaped_text(std::string_view text);

// Each byte of text becomes at most this many bytes of escaped text.
inline constexpr std::size_t ESCAPED_BYTE_MAX_BYTES = 4;

// escaped_text written into buffer, size bytes with the closing NUL, for
// program logic that keeps its text in fixed tables; text that does not fit
// whole stops before the first piece (a character or an escape) that does
// not. Returns buffer ("" when there is no room at all).
const char* escape_text_into(std::string_view text, char* buffer, std::size_t size);

// escaped_text in double quotes, for a name inside a message; text longer
// than max_bytes (by default none) is cut there, marked with "..." inside
// the quotes.
std::string quoted_text(std::string_view text, std::size_t max_bytes = std::string_view::npos);

} // namespace tarvell
