#pragma once
// The options of the programs that take some (courseview, coursecheck),
// read one argument at a time from a fixed table: "--name", "--name VALUE",
// "--name=VALUE", "-x", "-x VALUE", and "--" before operands that start
// with "-". Each option may be given once: a second time, in either
// spelling, is a fault, as the value meant is unclear. A fault is one line in the words every program uses:
// "courseview: unknown option '--bogus'; see 'courseview --help'", which
// the program writes with exit status 2.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace tarvell {

inline constexpr int OPTION_FAULT_STATUS = 2;

struct CommandOption {
    const char* long_name;  // without "--"
    char short_name;        // '\0' for none
    const char* value_name; // nullptr for an option that takes no value
};

// One argument read: an option of the table (its index), or an operand.
struct CommandArgument {
    int option = -1;          // index into the table, -1 for an operand
    const char* value = "";   // the option's value, or the operand
    const char* spelled = ""; // the option as given, for messages ("--hole", "-o")
};

struct CommandLineReader {
    int argc = 0;
    const char* const* argv = nullptr;
    std::span<const CommandOption> options;
    int next = 1;               // the next argument to read
    bool operands_only = false; // after "--"
    std::uint64_t given = 0;    // bit i: the table's option i was read
    std::string spelled_buffer; // "--name" of a "--name=VALUE"
};

CommandLineReader command_line_reader(int argc, const char* const* argv, std::span<const CommandOption> options);

// Reads the next argument: 1 with it in argument, 0 at the end, -1 with the
// fault (without the program's name) in fault.
std::int16_t read_argument(CommandLineReader& reader, CommandArgument& argument, std::string& fault);

// Writes "PROGRAM: FAULT; see 'PROGRAM --help'" to err (the fault escaped)
// and returns OPTION_FAULT_STATUS.
int option_fault(std::FILE* err, const char* program, const std::string& fault);

// "'TEXT'", escaped and cut to a readable length, for a fault.
std::string quoted_argument(const char* text);

// A whole number from low to high, written in decimal digits only; 1 with
// it in number, else 0.
std::int16_t read_whole_number(const char* text, std::int32_t low, std::int32_t high, std::int32_t& number);

} // namespace tarvell
