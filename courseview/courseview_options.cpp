/*
 * Turns the command line into CourseviewOptions with CLI11. The names go straight into options,
 * while numbers and words are parsed into locals that hold the defaults and are converted after a
 * successful parse. Help, version and errors leave CLI11 as exceptions, which are mapped here to a
 * ParseResult. After FAILED or DONE the options may be partly filled and are not meant for use.
 */
#include "courseview/courseview_options.hpp"

#include "platform/escaped_text.hpp"

#include <CLI/CLI.hpp>

#include <string>

namespace tarvell {

namespace {

constexpr const char* DESCRIPTION =
    "Draws the holes of a course file into one PNG picture with the editor's cell pictures:\n"
    "one panel a hole, with its number and par, six panels across (--columns).\n"
    "The picture goes to COURSE with its .dat or .DAT replaced by .png (.png added\n"
    "to any other name) unless -o names it.";

// A check that a value is one of two or three words, saying which when not.
CLI::Validator one_of(const char* first, const char* second, const char* third)
{
    // The pointers are captured, not the text, so the words must outlive the parser; the callers
    // pass literals. An empty result means the value is accepted.
    const auto check = [=](const std::string& value) -> std::string {
        if (value == first || value == second || (third != nullptr && value == third))
            return {};
        // Three words read "terrain, slope or both" and two read "crt or square".
        std::string words = std::string(first) + (third != nullptr ? ", " : " or ") + second;
        if (third != nullptr)
            words += " or " + std::string(third);
        return "must be " + words + ", not \"" + value + "\"";
    };
    return CLI::Validator(check, "");
}

} // namespace

ParseResult parse_courseview_options(int argc, const char* const* argv, CourseviewOptions& options, std::FILE* out,
                                     std::FILE* err)
{
    CLI::App app{DESCRIPTION, "courseview"};
    // Literals are joined here, so COURSEVIEW_VERSION must be a macro that expands to a string
    // literal.
    app.set_version_flag("--version", "courseview " COURSEVIEW_VERSION);
    int hole = 0;
    int scale = 1;
    int columns = DEFAULT_COLUMNS;
    std::string planes = "terrain";
    std::string shape = "crt";
    app.add_option("COURSE", options.course, "the course file")->required()->type_name("");
    app.add_option("-o,--output", options.output, "the PNG file to write (default: COURSE as .png)")
        ->type_name("OUT.png");
    // No range check: the upper limit depends on the course, so draw_course rejects 0 and numbers
    // past the end.
    app.add_option("--hole", hole, "draw only hole N (from 1)")->type_name("N");
    app.add_option("--view", planes, "terrain (the default), slope, or both side by side")
        ->check(one_of("terrain", "slope", "both"))
        ->type_name("terrain|slope|both");
    app.add_option("--scale", scale, "every pixel K x K, K from 1 (the default) to 8")
        ->check(CLI::Range(1, MAX_SCALE).description(""))
        ->type_name("K");
    app.add_option("--aspect", shape,
                   "crt (the default): pixels 2.4 times as tall as wide, as on the old 4:3 monitor; square")
        ->check(one_of("crt", "square", nullptr))
        ->type_name("crt|square");
    app.add_option("--columns", columns, "panels across, 1 to 64 (default 6)")
        ->check(CLI::Range(1, MAX_COLUMNS).description(""))
        ->type_name("N");
    app.add_option("--pictures", options.pictures,
                   "the picture file (default: vendrall.cg2 in the current folder, else beside the installed data)")
        ->type_name("FILE");
    // The order of the handlers matters: help and version exceptions derive from ParseError, so
    // catching that first would report them as errors.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), out);
        return ParseResult::DONE;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), out);
        return ParseResult::DONE;
    } catch (const CLI::CallForVersion& version) {
        std::fprintf(out, "%s\n", version.what());
        return ParseResult::DONE;
    } catch (const CLI::ParseError& error) {
        // The message can quote an argument, so it is escaped to keep control characters and line
        // breaks off the terminal.
        std::fprintf(err, "courseview: %s (see courseview --help)\n", escaped_text(error.what()).c_str());
        return ParseResult::FAILED;
    }
    // The validators have refused other words by now, so the last branch really means terrain.
    options.planes = planes == "both"    ? PlaneChoice::BOTH
                     : planes == "slope" ? PlaneChoice::SLOPE
                                         : PlaneChoice::TERRAIN;
    options.shape = shape == "square" ? PixelShape::SQUARE : PixelShape::CRT;
    // Counted rather than judged by value, so that --hole 0 is reported as a bad hole and not
    // taken as absent.
    options.one_hole = app.count("--hole") > 0;
    options.hole = hole;
    // The range checks limit these to 8 and 64, so narrowing loses nothing.
    options.scale = static_cast<std::int16_t>(scale);
    options.columns = static_cast<std::int16_t>(columns);
    return ParseResult::RUN;
}

} // namespace tarvell
