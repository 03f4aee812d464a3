/*
 * Runs the command from its arguments to the written picture, and turns each failure into a
 * message and a status. run_courseview parses the options, opens the course and loads the
 * pictures; draw_course then chooses the holes, lays them out and checks that they can be read,
 * and write_course_picture draws and writes them. The steps hand their results on in the shared
 * Courseview, so their order matters: the layout needs the hole count of the opened course.
 * Helpers that return a string return an empty one for success.
 */
#include "courseview/courseview.hpp"

#include "courseview/picture_file.hpp"
#include "holes/cell_tables.hpp"
#include "platform/startup/installed_data.hpp"
#include "platform/text/escaped_text.hpp"
#include "platform/files/host_file_system.hpp"

#include <array>
#include <cctype>
#include <memory>

namespace tarvell {

namespace {

// Hands back the status it is given, so that a caller can report a problem and return in one
// statement.
int fail(const CourseviewSetting& setting, int status, const std::string& problem)
{
    std::fprintf(setting.err, "courseview: %s\n", problem.c_str());
    return status;
}

// Reads the picture file; "" or the problem.
std::string load_pictures(FileSystem& files, Courseview& state)
{
    const std::string name = find_picture_file(files, state.options.pictures);
    // Empty only when no name was given and the search found nothing; a given name comes back
    // unchecked.
    if (name.empty()) {
        std::string where = "in the current folder";
        std::array<char, DATA_PATH_BYTES> installed{};
        if (installed_data_path(PICTURE_FILE_NAME, installed) == 1)
            where += " nor at " + quoted_text(installed.data());
        return "no picture file: vendrall.cg2 is not " + where + "; name one with --pictures FILE";
    }
    // Catches a given name that does not exist, so that it is not reported as a short or damaged
    // file.
    if (!files.file_exists(name.c_str()))
        return "cannot read the picture file " + quoted_text(name) + ": no such regular file";
    std::int16_t missing = 0;
    if (!load_cell_pictures(files, name.c_str(), state.pictures, missing))
        return "the picture file " + quoted_text(name) + " is short or damaged: picture " + std::to_string(missing) +
               " of 16 cannot be read";
    return {};
}

// Settles first_hole, drawn_holes and the layout but draws nothing itself: COURSEVIEW_DRAWN from
// here means that the run may go on to write_course_picture.
int draw_course(const CourseviewSetting& setting, Courseview& state)
{
    const CourseviewOptions& options = state.options;
    if (options.one_hole) {
        // Holes are numbered from 1, so a course of 18 takes 1 to 18.
        if (options.hole < 1 || options.hole > state.course.holes)
            return fail(setting, COURSEVIEW_BAD_INPUT,
                        "there is no hole " + std::to_string(options.hole) + " in " + quoted_text(options.course) +
                            ", which has " + std::to_string(state.course.holes) +
                            (state.course.holes == 1 ? " hole" : " holes"));
        state.first_hole = options.hole;
        state.drawn_holes = 1;
    } else {
        state.first_hole = 1;
        state.drawn_holes = state.course.holes;
    }
    state.layout = lay_out_course(state.drawn_holes, options);
    // Counts each source line once, at its scaled width: 504 x 190 pixels at scale 2 are 63 * 190
    // * 2 = 23940 bytes. The first factor is made 64 bits wide so that the product is worked out
    // in 64 bits.
    const std::int64_t bytes = std::int64_t{state.layout.width_px} / 8 * state.layout.height_px * options.scale;
    if (bytes > MAX_PICTURE_BYTES) {
        const PictureSize size =
            shown_size(state.layout.width_px, state.layout.height_px, options.shape, options.scale);
        return fail(setting, COURSEVIEW_BAD_INPUT,
                    "a picture of " + std::to_string(state.drawn_holes) +
                        (state.drawn_holes == 1 ? " hole" : " holes") + " would be " + std::to_string(size.width_px) +
                        " x " + std::to_string(size.height_px) +
                        " pixels, too large; draw one with --hole N or a smaller --scale");
    }
    // Every hole is read once before the picture file is opened, so that a
    // hole that cannot be read leaves the name alone; the holes are read
    // again and drawn while the picture is written.
    for (std::int32_t i = 0; i < state.drawn_holes; ++i) {
        const std::int32_t n = state.first_hole + i;
        // Only the status is used; the next hole overwrites the record.
        if (read_course_hole(state.course, n, state.record).status != RecordStatus::WHOLE)
            return fail(setting, COURSEVIEW_BAD_INPUT,
                        "cannot read hole " + std::to_string(n) + " of " + quoted_text(options.course));
    }
    return COURSEVIEW_DRAWN;
}

// Draws the picture into the file as it is written; the run's status.
int write_course_picture(const CourseviewSetting& setting, Courseview& state)
{
    const CourseviewOptions& options = state.options;
    CourseDrawing drawing;
    // The drawing mostly holds pointers into state, which must therefore outlive lines.
    drawing.course = &state.course;
    drawing.course_name = &options.course;
    drawing.pictures = &state.pictures;
    drawing.layout = state.layout;
    drawing.first_hole = state.first_hole;
    drawing.planes = options.planes;
    drawing.shape = options.shape;
    drawing.scale = options.scale;
    drawing.record = &state.record;
    drawing.hole = &state.hole;
    drawing.screen = &state.screen;
    CourseLines lines(drawing);
    if (!lines.make())
        return fail(setting, COURSEVIEW_BAD_INPUT, "not enough memory for the picture");
    // File calls supplied in the setting take the place of the host's.
    FileCalls& calls = setting.calls != nullptr ? *setting.calls : host_file_calls();
    std::string problem;
    // The holes are drawn inside this call, as the lines are asked for. A picture that could not
    // be drawn counts as bad input, while one that could not be written has a status of its own.
    switch (write_picture_file(calls, state.output_name, lines, state.layout, options.shape, options.scale, problem,
                               options.smallest_file ? PngCompression::SMALLEST : PngCompression::FAST)) {
    case PictureFileResult::WRITTEN: return COURSEVIEW_DRAWN;
    case PictureFileResult::NOT_WRITTEN: return fail(setting, COURSEVIEW_NOT_WRITTEN, problem);
    case PictureFileResult::NOT_DRAWN: return fail(setting, COURSEVIEW_BAD_INPUT, problem);
    }
    // Each case above returns; this covers a value outside them.
    return COURSEVIEW_NOT_WRITTEN;
}

// Opens the course; "" or the problem.
std::string open_course_file(FileSystem& files, const std::string& name, CourseReader& course)
{
    const CourseOpening opening = open_course(files, name.c_str(), course);
    switch (opening.problem) {
    case CourseProblem::NONE: break;
    case CourseProblem::CANNOT_OPEN: return "cannot open " + quoted_text(name) + ": " + opening.reason;
    case CourseProblem::DIRECTORY: return quoted_text(name) + " is a directory, not a course file";
    case CourseProblem::NOT_REGULAR: return quoted_text(name) + " is not a regular file";
    }
    // A file that opens but has no whole hole is refused too, and is closed here because
    // run_courseview returns at once on a problem.
    if (course.holes > 0)
        return {};
    // Kept for the message, since close_course may change the reader.
    const std::int64_t size_bytes = course.size_bytes;
    close_course(course);
    return quoted_text(name) + (size_bytes == 0 ? " is empty" : " holds no whole hole") + " (" +
           std::to_string(size_bytes) + " bytes; a hole is " + std::to_string(HOLE_RECORD_SIZE) + ")";
}

} // namespace

// Puts .png in place of a .dat ending in upper or lower case, and otherwise adds it: "links.DAT"
// gives "links.png", "links.bin" gives "links.bin.png".
std::string default_output_name(const std::string& course)
{
    const std::size_t length = course.size();
    // A name that is nothing but the ending is kept whole, also after a folder: "dir/.dat" gives
    // "dir/.dat.png". The casts are needed because tolower is undefined for negative char values.
    if (length > 4 && course[length - 4] == '.' &&
        std::tolower(static_cast<unsigned char>(course[length - 3])) == 'd' &&
        std::tolower(static_cast<unsigned char>(course[length - 2])) == 'a' &&
        std::tolower(static_cast<unsigned char>(course[length - 1])) == 't' && course[length - 5] != '/')
        return course.substr(0, length - 4) + ".png";
    return course + ".png";
}

int run_courseview(int argc, const char* const* argv, const CourseviewSetting& setting, Courseview& state)
{
    // DONE and FAILED both end the run before a file is opened.
    switch (parse_courseview_options(argc, argv, state.options, setting.out, setting.err)) {
    case ParseResult::DONE: return 0;
    case ParseResult::FAILED: return COURSEVIEW_BAD_INPUT;
    case ParseResult::RUN: break;
    }
    const CourseviewOptions& options = state.options;
    state.output_name = options.output.empty() ? default_output_name(options.course) : options.output;

    HostFileSystem files;
    std::string problem = open_course_file(files, options.course, state.course);
    if (!problem.empty())
        return fail(setting, COURSEVIEW_BAD_INPUT, problem);
    problem = load_pictures(files, state);
    // A failure here does not return at once, so that the course is closed below whatever the
    // status.
    int status = problem.empty() ? draw_course(setting, state) : fail(setting, COURSEVIEW_BAD_INPUT, problem);
    if (status == COURSEVIEW_DRAWN)
        status = write_course_picture(setting, state);
    // Copied before closing, because the note below still needs the hole and tail counts.
    const CourseReader course = state.course;
    close_course(state.course);
    if (status != COURSEVIEW_DRAWN)
        return status;
    // Bytes past the last whole hole bring a note but leave the status at COURSEVIEW_DRAWN. With
    // one hole asked for they have no bearing on the picture, so nothing is said.
    if (course.tail_bytes > 0 && !options.one_hole)
        std::fprintf(setting.err, "courseview: %s: drew %d whole %s; the last %lld %s no whole hole and %s left out\n",
                     quoted_text(options.course).c_str(), static_cast<int>(course.holes),
                     course.holes == 1 ? "hole" : "holes", static_cast<long long>(course.tail_bytes),
                     course.tail_bytes == 1 ? "byte is" : "bytes are", course.tail_bytes == 1 ? "was" : "were");
    return COURSEVIEW_DRAWN;
}

int run_courseview(int argc, const char* const* argv, const CourseviewSetting& setting)
{
    // The state holds a screen and 16 pictures: kept off the stack.
    const auto state = std::make_unique<Courseview>();
    // The state is freed on return; a caller that wants to read it after the run passes its own to
    // the other overload.
    return run_courseview(argc, argv, setting, *state);
}

} // namespace tarvell
