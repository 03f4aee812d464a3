#include "divide.hpp"

#include "byte_copy.hpp"
#include "console.hpp"
#include "console_text.hpp"
#include "frame_buffer.hpp"
#include "hole_record.hpp"

#include <cstdio>
#include <cstring>

namespace tarvell {

namespace {

// Whether the source has a byte left, without taking it: one byte is read
// and pushed back. 0 at the end, -1 when the source cannot be read.
std::int16_t source_has_more(FileSystem& files, FileHandle source)
{
    const std::int16_t byte = files.read_byte(source);
    if (byte == READ_END)
        return 0;
    if (byte < 0 || files.unread_byte(source, static_cast<std::uint8_t>(byte)) == 0)
        return -1;
    return 1;
}

// Writes the next record of source as job.name. When that name is the
// source itself, the record goes into a temporary file that replaces the
// name only once it is complete: the open source keeps being read, so no
// later record is lost. 1, or 0 after printing what failed.
std::int16_t write_piece(Machine& machine, DivideJob& job, const char* source_name, FileHandle source)
{
    FileSystem& files = machine.files();
    const bool is_source = files.same_file(job.name, source_name) == 1;
    if (is_source) {
        if (make_temporary_name(files, job.name, job.work_name, sizeof job.work_name) == 0) {
            print_text(machine, "[Error] File creating\n");
            return 0;
        }
    } else {
        std::memcpy(job.work_name, job.name, sizeof job.name);
    }

    const FileHandle piece = files.open(job.work_name, OpenMode::WRITE);
    if (piece == NO_FILE) {
        print_text(machine, "[Error] File creating\n");
        return 0;
    }
    const CopyResult copied = copy_bytes(files, source, piece, HOLE_RECORD_SIZE);
    const std::int16_t closed = files.close(piece);
    const bool placed =
        copied == CopyResult::DONE && closed == 1 && (!is_source || files.rename(job.work_name, job.name) == 1);
    if (placed)
        return 1;

    // A piece that is not whole is not left behind under a course name.
    files.remove(job.work_name);
    if (copied == CopyResult::READ_FAILED || copied == CopyResult::ENDED_EARLY)
        print_text(machine, "[Error] File Reading\n");
    else
        print_text(machine, "[Error] File writing\n");
    return 0;
}

} // namespace

void divide_course(Machine& machine, const CourseCatalogue& catalogue, DivideJob& job, std::int16_t index)
{
    FileSystem& files = machine.files();
    job.number = 1;
    set_cursor(machine, 0, 0);
    clear_screen(machine.video);

    const char* source_name = catalogue_name(catalogue, index);
    const FileHandle source = files.open(source_name, OpenMode::READ);
    if (source == NO_FILE) {
        print_text(machine, "[Error] File Reading\n");
        return;
    }
    for (;;) {
        const std::int16_t more = source_has_more(files, source);
        if (more == 0)
            break;
        if (more < 0) {
            print_text(machine, "[Error] File Reading\n");
            break;
        }
        if (job.number <= 0) {
            // The counter has passed COURSE32767.DAT: no name is left.
            print_text(machine, "[Error] File creating\n");
            break;
        }
        std::snprintf(job.name, sizeof job.name, "COURSE%d.DAT", job.number);
        if (write_piece(machine, job, source_name, source) == 0)
            break;
        print_text(machine, "\n%s is created.", job.name);
        job.number = job.number < INT16_MAX ? static_cast<std::int16_t>(job.number + 1) : std::int16_t{0};
    }
    files.close(source);
}

} // namespace tarvell
