/*
 * Streams a JSON document in pieces, each call leaving it open where the next goes on. The calls
 * must therefore come in order: begin, then for each file either unreadable alone or begin_file,
 * its holes and end_file, and finally end. first_file_ and first_hole_ place the commas, while
 * all_sound_ gathers the verdicts for the closing member.
 */
#include "coursecheck/json_report.hpp"

#include "coursecheck/json_text.hpp"

namespace tarvell {

namespace {

void write_cells(std::FILE* out, const HoleFault& fault)
{
    // A fault without cells, such as PAR or a missing tee, gives an empty array.
    std::fputs("\"cells\":[", out);
    for (int i = 0; i < fault.cell_count; ++i) {
        const FaultCell& cell = fault.cells[i];
        std::fprintf(out, "%s{\"x\":%d,\"y\":%d,\"code\":%d}", i > 0 ? "," : "", cell.x, cell.y, cell.code);
    }
    std::fputc(']', out);
}

// The message texts are ASCII without quotes or backslashes (fault_text.hpp),
// so they go between the quotes as they are.
void write_hole_fault(std::FILE* out, const HoleFault& fault, std::int16_t par)
{
    std::fprintf(out, "{\"kind\":\"%s\",\"message\":\"", fault_kind_name(fault.kind));
    write_fault_text(out, fault, par);
    std::fputs("\",", out);
    write_cells(out, fault);
    std::fputc('}', out);
}

// The empty cells array gives a file's fault the same members as a hole's, so a reader can treat
// both alike.
void write_file_fault(std::FILE* out, FaultKind kind, const FileCheck& file)
{
    std::fprintf(out, "{\"kind\":\"%s\",\"message\":\"", fault_kind_name(kind));
    write_file_fault_text(out, kind, file);
    std::fputs("\",\"cells\":[]}", out);
}

} // namespace

void JsonReport::begin()
{
    std::fputs("{\"files\":[", out_);
}

// The comma goes before a file, because it is not known at the end of one whether another follows.
// The object is left open after name_hex without a comma, so whatever is written next brings its
// own.
void JsonReport::start_file(const char* name)
{
    std::fputs(first_file_ ? "\n" : ",\n", out_);
    first_file_ = false;
    std::fputs("{\"name\":", out_);
    write_json_string(out_, name);
    std::fputs(",\"name_hex\":", out_);
    write_json_hex(out_, name);
}

// Writes the whole object at once, as no end_file follows; the size is null because nothing was
// read.
void JsonReport::unreadable(const char* name, const char* reason)
{
    all_sound_ = false;
    start_file(name);
    std::fputs(",\"status\":\"unreadable\",\"error\":", out_);
    write_json_string(out_, reason);
    std::fputs(",\"size_bytes\":null,\"hole_count\":0,\"holes\":[],\"faults\":[]}", out_);
}

void JsonReport::begin_file(const char* name)
{
    start_file(name);
    first_hole_ = true;
    // The status and the size are known at the end only; they follow the
    // holes, as JSON does not care in which order the members come.
    std::fputs(",\"holes\":[", out_);
}

void JsonReport::hole(std::int64_t number, const HoleCheck& check)
{
    std::fputs(first_hole_ ? "\n" : ",\n", out_);
    first_hole_ = false;
    std::fprintf(out_, "{\"hole\":%lld,\"par\":%d,\"sound\":%s,\"faults\":[", static_cast<long long>(number), check.par,
                 check.fault_count == 0 ? "true" : "false");
    for (int i = 0; i < check.fault_count; ++i) {
        if (i > 0)
            std::fputc(',', out_);
        write_hole_fault(out_, check.faults[i], check.par);
    }
    std::fputs("]}", out_);
}

void JsonReport::end_file(const FileCheck& file, const char* error)
{
    const bool sound = error == nullptr && file_sound(file);
    // Once one file is not sound, this stays false for the rest of the run.
    all_sound_ = all_sound_ && sound;
    // first_hole_ is still true when no whole hole came, and the array then closes on the same
    // line as [].
    std::fputs(first_hole_ ? "]" : "\n]", out_);
    std::fputs(",\"faults\":[", out_);
    FaultKind kinds[2];
    // After a read error the end of the file was not reached, so its counts cannot show whether it
    // is cut off or empty, and no fault of the file is listed.
    const int count = error == nullptr ? file_faults(file, kinds) : 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            std::fputc(',', out_);
        write_file_fault(out_, kinds[i], file);
    }
    std::fprintf(out_, "],\"status\":\"%s\",\"error\":", error != nullptr ? "unreadable" : sound ? "sound" : "faulty");
    if (error != nullptr)
        write_json_string(out_, error);
    else
        std::fputs("null", out_);
    // After a failed read both numbers cover only the whole records got before it.
    std::fprintf(out_, ",\"size_bytes\":%lld,\"hole_count\":%lld}", static_cast<long long>(file.size_bytes),
                 static_cast<long long>(file.holes));
}

void JsonReport::end(int exit_status)
{
    std::fprintf(out_, "%s],\"sound\":%s,\"exit_status\":%d}\n", first_file_ ? "" : "\n", all_sound_ ? "true" : "false",
                 exit_status);
}

} // namespace tarvell
