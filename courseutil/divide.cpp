#include "courseutil/divide.hpp"

#include "screenlib/console.hpp"
#include "screenlib/frame_buffer.hpp"
#include "course/hole_record.hpp"

#include <cstring>
#include <string_view>

namespace tarvell {

namespace {

// After a piece that could not be put in place: where its new content was
// kept, when it was.
void tell_kept(Machine& machine, const char* name)
{
    FileSystem& files = machine.files();
    if (files.kept_new_content()[0] == '\0')
        return;
    if (files.kept_old_content()[0] != '\0')
        machine.print(LineEnd::CR_LF, OUTPUT_DAMAGED_TEXT, name, files.kept_old_content(), files.kept_new_content());
    else
        machine.print(LineEnd::CR_LF, OUTPUT_KEPT_TEXT, name, files.kept_new_content());
    machine.print(LineEnd::CR_LF, "\n");
}

// "COURSEn.DAT" for number n (1 or more) into name, written out by hand:
// Divide names up to 32,767 pieces, and formatting each costs more than
// the name.
void piece_name(char* name, std::int16_t number)
{
    static constexpr char STEM[] = "COURSE";
    static constexpr char EXTENSION[] = ".DAT";
    char digits[8];
    int count = 0;
    for (int n = number; n > 0 && count < 8; n /= 10)
        digits[count++] = static_cast<char>('0' + n % 10);
    char* at = name;
    for (const char c : std::string_view(STEM))
        *at++ = c;
    while (count > 0)
        *at++ = digits[--count];
    for (const char c : std::string_view(EXTENSION))
        *at++ = c;
    *at = '\0';
}

// Writes the next record of source as job.name. The piece is an output
// that takes its name only once it is whole, so an existing file of that
// name is replaced whole or not at all. When that name is the source
// itself (or another link to it), the open source is never written over:
// the piece is a new file, and no later record is lost.
// 1, or 0 after printing what failed.
std::int16_t write_piece(Machine& machine, DivideJob& job, FileHandle source)
{
    FileSystem& files = machine.files();
    const FileHandle piece = files.open(job.name, OpenMode::REPLACE);
    if (piece == NO_FILE) {
        machine.print(LineEnd::CR_LF, "[Error] File creating\n");
        return 0;
    }
    const CopyResult copied = files.copy_bytes(source, piece, HOLE_RECORD_SIZE);
    if (copied != CopyResult::DONE) {
        files.discard(piece);
        machine.print(LineEnd::CR_LF,
                      copied == CopyResult::WRITE_FAILED ? "[Error] File writing\n" : "[Error] File Reading\n");
        return 0;
    }
    if (files.close(piece) == 0) {
        machine.print(LineEnd::CR_LF, "[Error] File writing\n");
        tell_kept(machine, job.name);
        return 0;
    }
    return 1;
}

} // namespace

void divide_course(Machine& machine, const CourseCatalogue& catalogue, DivideJob& job, std::int16_t index)
{
    FileSystem& files = machine.files();
    job.number = 1;
    set_cursor(machine, 0, 0);
    clear_screen(machine.video());

    const char* source_name = catalogue_name(catalogue, index);
    const FileHandle source = files.open(source_name, OpenMode::READ);
    if (source == NO_FILE) {
        machine.print(LineEnd::CR_LF, "[Error] File Reading\n");
        return;
    }
    // Only whole records become pieces: a cut-off end is not a hole.
    const std::int64_t size_bytes = files.size(source);
    const std::int64_t holes = size_bytes < 0 ? 0 : size_bytes / HOLE_RECORD_SIZE;
    if (size_bytes < 0)
        machine.print(LineEnd::CR_LF, "[Error] File Reading\n");
    // The pieces reach the disk together at the end, as `split` and one
    // `sync` would put them there; each is whole or not there until then.
    files.begin_batch();
    for (std::int64_t hole = 1; hole <= holes; ++hole) {
        if (job.number <= 0) {
            // The counter has passed COURSE32767.DAT: no name is left.
            machine.print(LineEnd::CR_LF, "[Error] File creating\n");
            break;
        }
        piece_name(job.name, job.number);
        if (write_piece(machine, job, source) == 0)
            break;
        // "\n%s is created." with its line end widened, put together
        // without formatting and written at once.
        char line[DIVIDE_NAME_BYTES + 16] = "\r\n";
        std::strcat(line, job.name);
        std::strcat(line, " is created.");
        machine.write_output(line);
        job.number = job.number < INT16_MAX ? static_cast<std::int16_t>(job.number + 1) : std::int16_t{0};
    }
    if (files.end_batch() == 0)
        machine.print(LineEnd::CR_LF, "\n[Error] File writing\n");
    files.close(source);
}

} // namespace tarvell
