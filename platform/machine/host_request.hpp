#pragma once
// What a graphics program tells the host it asks for: its name and the file
// it works on, for the window's title, and the settings the hosts read.

#include "platform/startup/settings.hpp"

namespace tarvell {

struct HostRequest {
    const char* program_name = "";      // "vendrall", "courseutil"
    const char* document_name = "";     // the course file, or "" when none
    const Settings* settings = nullptr; // read at host selection; nullptr: all unset
};

// The request's settings, or those of an environment that sets none.
inline const Settings& settings_of(const HostRequest& request)
{
    static const Settings UNSET;
    return request.settings != nullptr ? *request.settings : UNSET;
}

} // namespace tarvell
