#include "courseutil/connect.hpp"

#include "screenlib/console.hpp"
#include "screenlib/frame_buffer.hpp"
#include "course/hole_record.hpp"

namespace tarvell {

namespace {

// The answer to the overwrite question, read without echo; every key but
// O, o, A and a is passed over.
OutputMode ask_output_mode(Machine& machine, const char* name)
{
    machine.print(LineEnd::CR_LF, "%s already exists. [O]verwrite / [A]dd ?", name);
    for (;;) {
        const std::uint8_t answer = wait_character_key(machine);
        if (answer == 'o' || answer == 'O')
            return OutputMode::OVERWRITE;
        if (answer == 'a' || answer == 'A')
            return OutputMode::ADD;
    }
}

bool output_is_chosen(FileSystem& files, const CourseCatalogue& catalogue, const char* name, std::int16_t count,
                      const std::int16_t* entries)
{
    for (std::int16_t i = 0; i < count; ++i)
        if (files.same_file(name, catalogue_name(catalogue, entries[i])) == 1)
            return true;
    return false;
}

std::int16_t refuse_output(Machine& machine, ConnectJob& job)
{
    if (job.output != NO_FILE)
        machine.files().discard(job.output);
    job.output = NO_FILE;
    machine.print(LineEnd::CR_LF, "File Write Error\n");
    return 0;
}

} // namespace

std::int16_t open_connect_output(Machine& machine, ConnectJob& job, OutputMode mode)
{
    FileSystem& files = machine.files();
    const bool in_place = mode == OutputMode::ADD && job.output_is_source == 0;
    job.output = files.open(job.name, in_place ? OpenMode::APPEND : OpenMode::REPLACE);
    if (job.output == NO_FILE)
        return refuse_output(machine, job);
    if (mode == OutputMode::ADD && !in_place) {
        const FileHandle former = files.open(job.name, OpenMode::READ);
        if (former == NO_FILE)
            return refuse_output(machine, job);
        const CopyResult copied = files.copy_bytes(former, job.output, -1);
        files.close(former);
        if (copied != CopyResult::DONE)
            return refuse_output(machine, job);
    }
    return 1;
}

namespace {

// The last line of a Connect: what became of the output.
void tell_outcome(Machine& machine, const ConnectJob& job, std::int16_t joined, bool changed)
{
    FileSystem& files = machine.files();
    if (job.name[0] == '\0')
        return; // no name was given: there is no output to speak of
    if (changed) {
        machine.print(LineEnd::CR_LF, "\n%s: %d course%s %s", job.name, static_cast<int>(joined),
                      joined == 1 ? "" : "s", job.mode == OutputMode::ADD ? "added" : "joined");
    } else if (files.kept_new_content()[0] != '\0' && files.kept_old_content()[0] != '\0') {
        machine.print(LineEnd::CR_LF, "\n");
        machine.print(LineEnd::CR_LF, OUTPUT_DAMAGED_TEXT, job.name, files.kept_old_content(),
                      files.kept_new_content());
    } else if (files.kept_new_content()[0] != '\0') {
        machine.print(LineEnd::CR_LF, "\n");
        machine.print(LineEnd::CR_LF, OUTPUT_KEPT_TEXT, job.name, files.kept_new_content());
    } else {
        machine.print(LineEnd::CR_LF, "\n%s: not changed", job.name);
    }
}

// The bytes of a source to copy: all of it, or only its whole records
// when its end is cut off (half a record would shift every hole after it).
std::int64_t whole_record_bytes(FileSystem& files, FileHandle source)
{
    const std::int64_t size_bytes = files.size(source);
    if (size_bytes < 0 || size_bytes % HOLE_RECORD_SIZE == 0)
        return -1;
    return size_bytes - size_bytes % HOLE_RECORD_SIZE;
}

} // namespace

void connect_courses(Machine& machine, const CourseCatalogue& catalogue, ConnectJob& job, std::int16_t count,
                     const std::int16_t* entries)
{
    FileSystem& files = machine.files();
    job.mode = OutputMode::OVERWRITE;
    job.output = NO_FILE;
    set_cursor(machine, 0, 0);
    clear_screen(machine.video());
    machine.print(LineEnd::CR_LF, "[Connect] filename :");

    cursor_on(machine);
    const std::int16_t whole_line = machine.read_line(job.name, sizeof job.name);
    cursor_off(machine);
    if (whole_line == 0) {
        // A name longer than the buffer is refused rather than cut, so no
        // file of a name the user did not type is made.
        machine.print(LineEnd::CR_LF, "File Write Error\n");
        machine.print(LineEnd::CR_LF, "[Error] Output file cannot be accessed.");
        return;
    }

    if (files.file_exists(job.name) == 1)
        job.mode = ask_output_mode(machine, job.name);
    job.output_is_source = output_is_chosen(files, catalogue, job.name, count, entries) ? 1 : 0;
    // What a killed Add left of a hole at the end goes first, and is told.
    const std::int32_t cut = files.cut_part_record(job.name);
    if (cut > 0)
        machine.print(LineEnd::CR_LF, "\n%s: %d bytes of a cut-off hole removed from its end", job.name,
                      static_cast<int>(cut));
    if (open_connect_output(machine, job, job.mode) == 0) {
        machine.print(LineEnd::CR_LF, "[Error] Output file cannot be accessed.");
        tell_outcome(machine, job, 0, false);
        return;
    }

    std::int16_t joined = 0;
    for (std::int16_t i = 0; i < count; ++i) {
        const char* source_name = catalogue_name(catalogue, entries[i]);
        const FileHandle source = files.open(source_name, OpenMode::READ);
        if (source == NO_FILE) {
            // What was copied before stays: the output keeps every file
            // that could be opened before this one.
            machine.print(LineEnd::CR_LF, "\n[Error] Data reading");
            break;
        }
        const std::int64_t limit_bytes = whole_record_bytes(files, source);
        const CopyResult copied = files.copy_bytes(source, job.output, limit_bytes);
        files.close(source);
        if (copied != CopyResult::DONE) {
            // Half a file would leave a broken hole in the output: the
            // output goes back to what it was before the Connect.
            files.discard(job.output);
            job.output = NO_FILE;
            machine.print(LineEnd::CR_LF,
                          copied == CopyResult::WRITE_FAILED ? "\n[Error] Data writing" : "\n[Error] Data reading");
            tell_outcome(machine, job, 0, false);
            return;
        }
        machine.print(LineEnd::CR_LF,
                      limit_bytes < 0 ? "\n%s ... Connected" : "\n%s ... Connected (its cut-off end left out)",
                      source_name);
        ++joined;
    }

    const std::int16_t closed = files.close(job.output);
    job.output = NO_FILE;
    if (closed == 0)
        machine.print(LineEnd::CR_LF, "\n[Error] Data writing");
    tell_outcome(machine, job, joined, closed == 1);
}

} // namespace tarvell
