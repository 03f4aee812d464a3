#pragma once
// What a graphics program tells the host it asks for: its name and the file
// it works on, for the window's title.

namespace tarvell {

struct HostRequest {
    const char* program_name = "";  // "vendrall", "courseutil"
    const char* document_name = ""; // the course file, or "" when none
};

} // namespace tarvell
