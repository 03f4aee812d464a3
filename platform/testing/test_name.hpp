#pragma once
// A parameterised test's name made from the words that describe its case:
// letters and digits are kept, every other run of characters becomes one
// underscore, so "read at the end test" names the case
// read_at_the_end_test and "{Right}{Left}" Right_Left.

#include <cctype>
#include <string>
#include <string_view>

namespace tarvell::testing {

inline std::string test_name(std::string_view words)
{
    std::string name;
    bool gap = false;
    for (const char c : words) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            if (gap && !name.empty())
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "none" : name;
}

} // namespace tarvell::testing
