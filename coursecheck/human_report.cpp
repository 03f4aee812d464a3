/*
 * Writes findings as plain lines, faults and sound files to out_ and files that cannot be read to
 * err_. begin_file has to come before hole and end_file, which both print the name it stored.
 */
#include "coursecheck/human_report.hpp"

#include "platform/text/escaped_text.hpp"

namespace tarvell {

void HumanReport::unreadable(const char* name, const char* reason)
{
    // Escapes the name itself, since a file that did not open never reaches begin_file.
    std::fprintf(err_, "coursecheck: %s: cannot be read: %s\n", escaped_text(name).c_str(),
                 escaped_text(reason).c_str());
}

void HumanReport::begin_file(const char* name)
{
    name_ = escaped_text(name);
}

void HumanReport::hole(std::int64_t number, const HoleCheck& check)
{
    // A sound hole has no faults and so prints nothing.
    for (int i = 0; i < check.fault_count; ++i) {
        std::fprintf(out_, "%s: hole %lld: ", name_.c_str(), static_cast<long long>(number));
        write_fault_text(out_, check.faults[i], check.par);
        std::fputc('\n', out_);
    }
}

void HumanReport::end_file(const FileCheck& file, const char* error)
{
    if (error != nullptr) {
        std::fprintf(err_, "coursecheck: %s: cannot be read after %lld bytes: %s\n", name_.c_str(),
                     static_cast<long long>(file.size_bytes), escaped_text(error).c_str());
        // Returns before the verdict, so a file read only in part is never called sound.
        return;
    }
    FaultKind kinds[2];
    const int count = file_faults(file, kinds);
    for (int i = 0; i < count; ++i) {
        std::fprintf(out_, "%s: ", name_.c_str());
        write_file_fault_text(out_, kinds[i], file);
        std::fputc('\n', out_);
    }
    // A file with faulty holes gets no line here; its hole lines have already spoken for it.
    if (file_sound(file))
        std::fprintf(out_, "%s: sound, %lld %s\n", name_.c_str(), static_cast<long long>(file.holes),
                     file.holes == 1 ? "hole" : "holes");
}

void HumanReport::end(int) {}

} // namespace tarvell
