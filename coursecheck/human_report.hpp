#pragma once
// The report for people: one line for each fault, "NAME: hole 7: 2 tees,
// at (3,4) and (5,4)", or for a file without any, "NAME: sound, 18 holes";
// a file that cannot be read is named on the error stream. Names are
// escaped for the terminal.

#include "coursecheck/report.hpp"

#include <cstdio>
#include <string>

namespace tarvell {

class HumanReport final : public Report {
public:
    HumanReport(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

    void begin() override {}
    void unreadable(const char* name, const char* reason) override;
    void begin_file(const char* name) override;
    void hole(std::int64_t number, const HoleCheck& check) override;
    void end_file(const FileCheck& file, const char* error) override;
    void end(int exit_status) override;

private:
    std::FILE* out_;
    std::FILE* err_;
    std::string name_; // of the file begun, escaped
};

} // namespace tarvell
