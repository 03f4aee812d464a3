#include "connect.hpp"

#include "byte_copy.hpp"
#include "console.hpp"
#include "console_text.hpp"
#include "frame_buffer.hpp"

#include <cstring>

namespace tarvell {

namespace {

// The answer to the overwrite question, read without echo; every key but
// O, o, A and a is passed over.
std::int16_t ask_output_mode(Machine& machine, const char* name)
{
    print_text(machine, "%s already exists. [O]verwrite / [A]dd ?", name);
    for (;;) {
        const std::uint8_t answer = wait_character_key(machine);
        if (answer == 'o' || answer == 'O')
            return OUTPUT_OVERWRITE;
        if (answer == 'a' || answer == 'A')
            return OUTPUT_ADD;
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

// Ends a copy that failed: what was written goes, and an output that was
// only going to be replaced stays as it was.
void discard_output(FileSystem& files, ConnectJob& job)
{
    if (job.output != NO_FILE)
        files.close(job.output);
    job.output = NO_FILE;
    files.remove(job.work_name);
}

std::int16_t refuse_output(Machine& machine, ConnectJob& job)
{
    if (job.output != NO_FILE)
        discard_output(machine.files(), job);
    print_text(machine, "File Write Error\n");
    return 0;
}

} // namespace

std::int16_t open_connect_output(Machine& machine, ConnectJob& job, std::int16_t mode)
{
    FileSystem& files = machine.files();
    job.output = NO_FILE;
    if (job.through_temporary == 0) {
        std::memcpy(job.work_name, job.name, sizeof job.name);
        job.output = files.open(job.name, mode == OUTPUT_ADD ? OpenMode::APPEND : OpenMode::WRITE);
        return job.output != NO_FILE ? 1 : refuse_output(machine, job);
    }

    // The output itself must take writing where it is: opening it for
    // appending, and closing it again, tries that without changing it.
    const FileHandle probe = files.open(job.name, OpenMode::APPEND);
    if (probe == NO_FILE || files.close(probe) == 0)
        return refuse_output(machine, job);
    if (make_temporary_name(files, job.name, job.work_name, sizeof job.work_name) == 0)
        return refuse_output(machine, job);
    job.output = files.open(job.work_name, OpenMode::WRITE);
    if (job.output == NO_FILE)
        return refuse_output(machine, job);
    if (mode == OUTPUT_ADD) {
        const FileHandle former = files.open(job.name, OpenMode::READ);
        if (former == NO_FILE)
            return refuse_output(machine, job);
        const CopyResult copied = copy_bytes(files, former, job.output, -1);
        files.close(former);
        if (copied != CopyResult::DONE)
            return refuse_output(machine, job);
    }
    return 1;
}

void connect_courses(Machine& machine, const CourseCatalogue& catalogue, ConnectJob& job, std::int16_t count,
                     const std::int16_t* entries)
{
    FileSystem& files = machine.files();
    job.mode = OUTPUT_OVERWRITE;
    job.output = NO_FILE;
    set_cursor(machine, 0, 0);
    clear_screen(machine.video);
    print_text(machine, "[Connect] filename :");

    cursor_on(machine);
    const std::int16_t whole_line = machine.read_line(job.name, sizeof job.name);
    cursor_off(machine);
    if (whole_line == 0) {
        // A name longer than the buffer is refused rather than cut, so no
        // file of a name the user did not type is made.
        print_text(machine, "File Write Error\n");
        print_text(machine, "[Error] Output file cannot be accessed.");
        return;
    }

    if (files.file_exists(job.name) == 1)
        job.mode = ask_output_mode(machine, job.name);
    job.through_temporary =
        (job.mode == OUTPUT_ADD || output_is_chosen(files, catalogue, job.name, count, entries)) ? 1 : 0;
    if (open_connect_output(machine, job, job.mode) == 0) {
        print_text(machine, "[Error] Output file cannot be accessed.");
        return;
    }

    for (std::int16_t i = 0; i < count; ++i) {
        const char* source_name = catalogue_name(catalogue, entries[i]);
        const FileHandle source = files.open(source_name, OpenMode::READ);
        if (source == NO_FILE) {
            // What was copied before stays: the output keeps every file
            // that could be opened before this one.
            print_text(machine, "[Error] Data reading\n");
            break;
        }
        const CopyResult copied = copy_bytes(files, source, job.output, -1);
        files.close(source);
        if (copied == CopyResult::WRITE_FAILED) {
            print_text(machine, "[Error] Data writing\n");
            discard_output(files, job);
            return;
        }
        if (copied != CopyResult::DONE) {
            // Half a file would leave a broken hole in the output.
            print_text(machine, "[Error] Data reading\n");
            discard_output(files, job);
            return;
        }
        print_text(machine, "\n%s ... Connected", source_name);
    }

    const std::int16_t closed = files.close(job.output);
    job.output = NO_FILE;
    if (closed == 0 || (job.through_temporary == 1 && files.rename(job.work_name, job.name) == 0)) {
        print_text(machine, "[Error] Data writing\n");
        files.remove(job.work_name);
    }
}

} // namespace tarvell
