#pragma once
// The hosts' settings come from environment variables.

#include <cstdlib>
#include <string>

namespace tarvell {

// The value of an environment variable, "" when it is unset.
inline std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace tarvell
