#pragma once
// The one way a fuzz target reports a broken invariant: a line on standard
// error that says what was expected, then abort(), which libFuzzer takes
// as a crash and keeps the input for.

#include <string>

namespace tarvell::fuzzing {

[[noreturn]] void invariant_broken(const char* file, int line, const char* condition, const std::string& detail);

} // namespace tarvell::fuzzing

// FUZZ_CHECK(condition, detail): detail (a std::string expression) is only
// built when the condition fails.
#define FUZZ_CHECK(condition, detail)                                                       \
    do {                                                                                    \
        if (!(condition))                                                                   \
            ::tarvell::fuzzing::invariant_broken(__FILE__, __LINE__, #condition, (detail)); \
    } while (false)
