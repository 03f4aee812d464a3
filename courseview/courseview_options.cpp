/*
 * Turns the command line into a CourseviewOptions, or into one line of error. The parse loop
 * fetches one argument at a time; a course name is stored directly and an option goes to take,
 * which checks its value and stores it. Faults travel as text, where empty means none, and the
 * first one ends the loop and is printed once at the end. Values stored before a fault stay in
 * options, so a caller should use them only after RUN.
 */
#include "courseview/courseview_options.hpp"

#include "courseview/courseview_help.hpp"
#include "platform/startup/command_line_options.hpp"
#include "platform/machine/pixel_shape.hpp"

#include <cstring>
#include <string>

namespace tarvell {

namespace {

constexpr const char* PROGRAM = "courseview";

// These values are compared with argument.option, and the rows of OPTIONS carry no number of their
// own, so the order here must match the order there. A new option goes into both at the same
// place.
enum Option : int { OUTPUT, HOLE, VIEW, SCALE, ASPECT, COLUMNS, PICTURES, BEST, HELP, VERSION };

// A row is the long name, the short letter ('\0' for none) and the word for the value, with
// nullptr marking a flag that takes none. That word reaches the user: --hole without a value is
// answered with "needs a value (N)".
constexpr CommandOption OPTIONS[] = {
    {"output", 'o', "OUT.png"},
    {"hole", '\0', "N"},
    {"view", '\0', "terrain|slope|both"},
    {"scale", '\0', "K"},
    {"aspect", '\0', "4:3|crt|square"},
    {"columns", '\0', "N"},
    {"pictures", '\0', "FILE"},
    {"best", '\0', nullptr},
    {"help", 'h', nullptr},
    {"version", 'V', nullptr},
};

std::string not_taken(const CommandArgument& argument, const char* accepted)
{
    // For --scale 9 this gives: option '--scale' must be 1 to 8, not '9'.
    return "option '" + std::string(argument.spelled) + "' must be " + accepted + ", not " +
           quoted_argument(argument.value);
}

// Takes one option's value into options; "" or the fault.
std::string take(const CommandArgument& argument, CourseviewOptions& options)
{
    std::int32_t number = 0;
    switch (argument.option) {
    case OUTPUT: options.output = argument.value; break;
    case PICTURES: options.pictures = argument.value; break;
    case HOLE:
        // Zero passes here on purpose of range: whether a hole exists depends on the course, so
        // --hole 0 is refused later with the course's own count in the message.
        if (read_whole_number(argument.value, 0, INT32_MAX, number) != 1)
            return not_taken(argument, "a hole number");
        options.one_hole = true;
        options.hole = number;
        break;
    case VIEW:
        if (std::strcmp(argument.value, "terrain") == 0)
            options.planes = PlaneChoice::TERRAIN;
        else if (std::strcmp(argument.value, "slope") == 0)
            options.planes = PlaneChoice::SLOPE;
        else if (std::strcmp(argument.value, "both") == 0)
            options.planes = PlaneChoice::BOTH;
        else
            return not_taken(argument, "terrain, slope or both");
        break;
    case SCALE:
        // The bound comes from MAX_SCALE but the message spells out 8, so the two change together.
        // The range also makes the narrowing to 16 bits below lossless.
        if (read_whole_number(argument.value, 1, MAX_SCALE, number) != 1)
            return not_taken(argument, "1 to 8");
        options.scale = static_cast<std::int16_t>(number);
        break;
    case ASPECT: {
        PixelAspect aspect = PixelAspect::MONITOR_4_3;
        if (parse_pixel_aspect(argument.value, aspect) != 1)
            return not_taken(argument, PIXEL_ASPECT_WORDS);
        // The words 4:3 and crt both end as CRT, which is why they draw the same picture.
        options.shape = aspect == PixelAspect::SQUARE ? PixelShape::SQUARE : PixelShape::CRT;
        break;
    }
    case COLUMNS:
        if (read_whole_number(argument.value, 1, MAX_COLUMNS, number) != 1)
            return not_taken(argument, "1 to 64");
        options.columns = static_cast<std::int16_t>(number);
        break;
    case BEST: options.smallest_file = true; break;
    // HELP and VERSION never get this far, as the parse loop returns on them first.
    default: break;
    }
    return {};
}

} // namespace

ParseResult parse_courseview_options(int argc, const char* const* argv, CourseviewOptions& options, std::FILE* out,
                                     std::FILE* err)
{
    CommandLineReader reader = command_line_reader(argc, argv, OPTIONS);
    CommandArgument argument;
    std::string fault;
    bool course_given = false;
    std::int16_t got = 0;
    while ((got = read_argument(reader, argument, fault)) == 1) {
        if (argument.option == HELP) {
            write_help(out, COURSEVIEW_HELP);
            return ParseResult::DONE;
        }
        if (argument.option == VERSION) {
            write_version(out, PROGRAM);
            return ParseResult::DONE;
        }
        if (argument.option < 0) {
            // A flag records the course, not a test for an empty name, so an empty argument still
            // counts as the one course.
            if (course_given) {
                fault = "one course file only, not also " + quoted_argument(argument.value);
                break;
            }
            options.course = argument.value;
            course_given = true;
            continue;
        }
        fault = take(argument, options);
        if (!fault.empty())
            break;
    }
    // An earlier fault wins: with "--bogus c.dat" the loop stops before the course is read, yet
    // the unknown option is what gets reported.
    if (fault.empty() && !course_given)
        fault = "no course file named";
    if (!fault.empty()) {
        option_fault(err, PROGRAM, fault);
        return ParseResult::FAILED;
    }
    return ParseResult::RUN;
}

} // namespace tarvell
