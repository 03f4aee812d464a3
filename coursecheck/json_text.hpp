#pragma once
// Bytes from outside written into a JSON document. A JSON string holds
// Unicode text, while a file name may hold any byte but NUL; so a name is
// written twice: as text, for reading, and as hex, to be had back exactly.

#include <cstdio>
#include <string_view>

namespace tarvell {

// Writes text as a JSON string, in quotes: well-formed UTF-8 (as
// utf8_decoder.hpp reads it) is kept, except that the quote and the
// backslash are escaped and every control character, C0, DEL and C1
// (U+0080 to U+009F), is written as \u00XX, so that the document shows
// safely on a terminal; each byte that is not part of well-formed UTF-8 is
// written as \ufffd, the replacement character.
void write_json_string(std::FILE* out, std::string_view text);

// Writes the bytes as a JSON string of lower-case hex digits, two a byte.
void write_json_hex(std::FILE* out, std::string_view bytes);

} // namespace tarvell
