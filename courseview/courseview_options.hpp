#pragma once
// What courseview is asked to draw, read from its command line
// (platform/command_line_options.hpp).

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarvell {

// Which planes of each hole a panel shows.
enum class PlaneChoice : std::int16_t { TERRAIN, SLOPE, BOTH };
// How a pixel of the picture is shaped: as on the old 4:3 monitor (2.4
// times as tall as wide) or square.
enum class PixelShape : std::int16_t { CRT, SQUARE };

inline constexpr int MAX_SCALE = 8;
inline constexpr int MAX_COLUMNS = 64;
inline constexpr int DEFAULT_COLUMNS = 6;

struct CourseviewOptions {
    std::string course;    // the course file
    std::string output;    // empty: the course's name with .png (see default_output_name)
    std::string pictures;  // empty: looked for as the editor and the installed data have it
    bool one_hole = false; // --hole given: draw hole alone
    std::int32_t hole = 0; // from 1; any number given, checked against the course
    PlaneChoice planes = PlaneChoice::TERRAIN;
    std::int16_t scale = 1; // every pixel K x K
    PixelShape shape = PixelShape::CRT;
    std::int16_t columns = DEFAULT_COLUMNS;
    bool smallest_file = false; // --best: the strongest compression, not the fastest
};

enum class ParseResult : std::int16_t {
    RUN,    // options read: draw
    DONE,   // --help or --version written to out: exit 0
    FAILED, // a one-line error written to err: exit 2
};

// Reads the arguments into options; --help and --version go to out, an
// error (escaped) to err as one line.
ParseResult parse_courseview_options(int argc, const char* const* argv, CourseviewOptions& options, std::FILE* out,
                                     std::FILE* err);

} // namespace tarvell
