/*
 * Runs the checker from the command line to the exit status. The arguments are read first and
 * settle the format and the file names; then each file in turn is opened, read record by record,
 * decoded and checked, and every finding goes straight to the chosen report. One Coursecheck
 * carries the record, the map and the check result, all overwritten from hole to hole, and the
 * exit status, which can only rise while files are checked.
 */
#include "coursecheck/coursecheck.hpp"

#include "coursecheck/coursecheck_help.hpp"
#include "coursecheck/human_report.hpp"
#include "coursecheck/json_report.hpp"
#include "platform/command_line_options.hpp"
#include "platform/escaped_text.hpp"
#include "platform/host_file_system.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tarvell {

namespace {

constexpr const char* PROGRAM = "coursecheck";

// The statuses are numbered by severity, so the highest wins in any order: files giving 2, 0 and 1
// leave 2.
void worsen(Coursecheck& state, int exit_status)
{
    if (exit_status > state.exit_status)
        state.exit_status = exit_status;
}

// Why a course cannot be opened, in the report's words.
const char* unreadable_reason(const CourseOpening& opening)
{
    // CANNOT_OPEN has no fixed words and falls through to the reason the opening gave. NONE is
    // listed for completeness: check_file asks only when there is a problem.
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
    // The counts start anew, or the holes of the file before would be added to this one's.
    state.file = FileCheck{};
    RecordRead read{};
    // The last read outlives the loop: its status tells the file's end from a failure, and its
    // bytes are the tail. A file of 700 bytes gives one whole record of 602, then 98 bytes.
    while ((read = read_next_record(state.input, state.record)).status == RecordStatus::WHOLE) {
        ++state.file.holes;
        decode_hole_record(state.record, state.hole);
        if (!check_hole(state.hole, state.check))
            ++state.file.faulty_holes;
        // The next hole overwrites state.check, so a report has to write or copy what it needs
        // during this call.
        report.hole(state.file.holes, state.check);
    }
    close_course(state.input);
    // Taken after the closing, so close_course has to leave read_bytes standing.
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

constexpr CommandOption OPTIONS[] = {{"json", '\0', nullptr}, {"help", 'h', nullptr}, {"version", 'V', nullptr}};
// In the order of OPTIONS, because read_arguments compares argument.option with these values; a
// new option goes in the same place in both.
enum Option : int { JSON, HELP, VERSION };

// Reads the options and the file names; false when the run ends here, with
// its status in the state (the help or the version written, or a fault).
bool read_arguments(Coursecheck& state, int argc, const char* const* argv, std::vector<std::string>& names,
                    std::FILE* out, std::FILE* err)
{
    CommandLineReader reader = command_line_reader(argc, argv, OPTIONS);
    CommandArgument argument;
    std::string fault;
    std::int16_t got = 0;
    while ((got = read_argument(reader, argument, fault)) == 1) {
        // Help or version ends the run at once, and file names already collected are dropped.
        // Flushing here lets a failed write still change the status.
        if (argument.option == HELP || argument.option == VERSION) {
            const std::int16_t written =
                argument.option == HELP ? write_help(out, COURSECHECK_HELP) : write_version(out, PROGRAM);
            state.exit_status = written == 1 && std::fflush(out) == 0 ? COURSECHECK_SOUND : COURSECHECK_UNREADABLE;
            return false;
        }
        if (argument.option == JSON)
            state.json = true;
        else
            names.emplace_back(argument.value);
    }
    // Only when the arguments ended without a fault is a missing name the complaint; otherwise the
    // reader's own text stands.
    if (got == 0 && names.empty())
        fault = "no course file named";
    if (!fault.empty()) {
        state.exit_status = option_fault(err, PROGRAM, fault);
        return false;
    }
    return true;
}

} // namespace

int run_coursecheck(Coursecheck& state, int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    std::vector<std::string> names;
    if (!read_arguments(state, argc, argv, names, out, err))
        return state.exit_status;

    HumanReport human(out, err);
    JsonReport json(out);
    // The cast gives both arms of the conditional the base type. Both reports exist, but the one
    // not chosen writes nothing.
    Report& report = state.json ? static_cast<Report&>(json) : human;
    state.exit_status = COURSECHECK_SOUND;
    report.begin();
    HostFileSystem files;
    for (const std::string& name : names)
        check_file(state, files, report, name.c_str());
    report.end(state.exit_status);
    // Short output may sit in the buffer until this flush, so a full device can show only here;
    // ferror also catches a write that failed earlier.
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
