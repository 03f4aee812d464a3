#include "coursecheck/coursecheck.hpp"

#include "coursecheck/human_report.hpp"
#include "coursecheck/json_report.hpp"
#include "platform/escaped_text.hpp"
#include "platform/host_file_system.hpp"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tarvell {

namespace {

constexpr const char* PROGRAM = "coursecheck";

void worsen(Coursecheck& state, int exit_status)
{
    if (exit_status > state.exit_status)
        state.exit_status = exit_status;
}

// Why a course cannot be opened, in the report's words.
const char* unreadable_reason(const CourseOpening& opening)
{
    switch (opening.problem) {
    case CourseProblem::DIRECTORY: return "is a directory";
    case CourseProblem::NOT_REGULAR: return "not a regular file";
    case CourseProblem::NONE:
    case CourseProblem::CANNOT_OPEN: break;
    }
    return opening.reason;
}

// Reads one file to its end, telling the report of every whole hole.
void check_file(Coursecheck& state, FileSystem& files, Report& report, const char* name)
{
    const CourseOpening opening = open_course(files, name, state.input);
    if (opening.problem != CourseProblem::NONE) {
        report.unreadable(name, unreadable_reason(opening));
        worsen(state, COURSECHECK_UNREADABLE);
        return;
    }
    report.begin_file(name);
    state.file = FileCheck{};
    RecordRead read{};
    while ((read = read_next_record(state.input, state.record)).status == RecordStatus::WHOLE) {
        ++state.file.holes;
        decode_hole_record(state.record, state.hole);
        if (!check_hole(state.hole, state.check))
            ++state.file.faulty_holes;
        report.hole(state.file.holes, state.check);
    }
    close_course(state.input);
    state.file.size_bytes = state.input.read_bytes;
    if (read.status == RecordStatus::FAILED) {
        // The holes read are reported, and the file is unreadable from there.
        // A regular file's read fails only when the device does.
        report.end_file(state.file, std::strerror(EIO));
        worsen(state, COURSECHECK_UNREADABLE);
        return;
    }
    state.file.tail_bytes = read.bytes;
    report.end_file(state.file, nullptr);
    worsen(state, file_sound(state.file) ? COURSECHECK_SOUND : COURSECHECK_FAULTY);
}

} // namespace

int run_coursecheck(Coursecheck& state, int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    std::vector<std::string> names;
    CLI::App app{"Says which holes of TARVELL course files are broken, and where.", PROGRAM};
    app.set_version_flag("--version", std::string(PROGRAM) + " " + TARVELL_VERSION);
    app.add_flag("--json", state.json, "Write one JSON document instead of lines");
    app.add_option("COURSE", names, "Course files to check")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), out);
        return COURSECHECK_SOUND;
    } catch (const CLI::CallForVersion& e) {
        std::fprintf(out, "%s\n", e.what());
        return COURSECHECK_SOUND;
    } catch (const CLI::ParseError& e) {
        std::fprintf(err, "%s: %s (see %s --help)\n", PROGRAM, escaped_text(e.what()).c_str(), PROGRAM);
        return COURSECHECK_UNREADABLE;
    }

    HumanReport human(out, err);
    JsonReport json(out);
    Report& report = state.json ? static_cast<Report&>(json) : human;
    state.exit_status = COURSECHECK_SOUND;
    report.begin();
    HostFileSystem files;
    for (const std::string& name : names)
        check_file(state, files, report, name.c_str());
    report.end(state.exit_status);
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "%s: the report could not be written\n", PROGRAM);
        return COURSECHECK_UNREADABLE;
    }
    return state.exit_status;
}

int run_coursecheck(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    Coursecheck state;
    return run_coursecheck(state, argc, argv, out, err);
}

} // namespace tarvell
