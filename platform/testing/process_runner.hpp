#pragma once
// Runs a built program as a user would: in a given directory, with bytes on
// standard input (a pipe) or typed into a pseudo-terminal, and returns what
// it printed and its exit status.

#include <string>
#include <utility>
#include <vector>

namespace tarvell::testing {

struct ProcessRequest {
    std::string program;                // path of the executable
    std::vector<std::string> arguments; // not counting the program
    std::string working_directory;      // empty: the current one
    std::string input;                  // bytes for standard input
    bool use_terminal = false;          // a pseudo-terminal instead of pipes
    int key_interval_ms = 20;           // between two bytes typed into it
    // Variables set (or, with an empty value, removed) for the program.
    std::vector<std::pair<std::string, std::string>> environment;
    int timeout_ms = 20000; // killed after that
};

struct ProcessResult {
    int exit_status = -1; // 0..255, or 128 + signal
    std::string output;   // standard output (with a terminal: everything it showed)
    std::string errors;   // standard error (empty with a terminal)
    bool timed_out = false;
};

ProcessResult run_process(const ProcessRequest& request);

// Path of a file of the build tree ("bin/vendrall", "data/vendrall.cg2"),
// from the directory given to the tests by CMake in TARVELL_BINARY_DIR
// (the build tree's root).
std::string built_program(const std::string& relative_path);

} // namespace tarvell::testing
