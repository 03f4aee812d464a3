#pragma once
// The title of the window or the browser tab: the program, its course file
// and, for a program that works on one hole at a time, that hole
// ("vendrall - demo.dat - hole 3/18"), and after the program has ended
// while its last words are still on the screen, a note that the window
// waits for a key.

#include <cstdint>
#include <string>

namespace tarvell {

// A title in valid UTF-8. Names that are not UTF-8 (a course file named in
// another encoding) are shown byte by byte as Latin-1 rather than refused;
// control characters become "?": C0 and DEL, and C1 (U+0080 to U+009F),
// whether in UTF-8 or as Latin-1 bytes 0x80 to 0x9F.
// The hole is named when holes is above 0. A document with changes not in
// its file yet is marked with a "*" after its name ("vendrall - demo.dat*
// - hole 3/18"), or after the program's when it has none.
std::string window_title(const char* program_name, const char* document_name, std::int16_t hole, std::int16_t holes,
                         bool program_ended, bool unsaved = false);

// A title without a hole.
inline std::string window_title(const char* program_name, const char* document_name, bool program_ended)
{
    return window_title(program_name, document_name, 0, 0, program_ended);
}

// What a host's title names, as the program last told it
// (Host::set_document): its name, its file and its hole.
class DocumentTitle {
public:
    DocumentTitle(const char* program_name, const char* document_name)
        : program_name_(program_name != nullptr ? program_name : ""),
          document_name_(document_name != nullptr ? document_name : "")
    {
    }

    void set_document(const char* name, std::int16_t hole, std::int16_t holes)
    {
        document_name_ = name != nullptr ? name : "";
        hole_ = hole;
        holes_ = holes;
    }

    // Whether the document has changes not in its file yet
    // (Host::set_document_unsaved).
    void set_unsaved(bool unsaved) { unsaved_ = unsaved; }
    bool unsaved() const { return unsaved_; }

    std::string text(bool program_ended) const
    {
        return window_title(program_name_.c_str(), document_name_.c_str(), hole_, holes_, program_ended, unsaved_);
    }

    const std::string& program_name() const { return program_name_; }
    const std::string& document_name() const { return document_name_; }

private:
    std::string program_name_;
    std::string document_name_;
    std::int16_t hole_ = 0;
    std::int16_t holes_ = 0;
    bool unsaved_ = false;
};

} // namespace tarvell
