#pragma once
// What a kill can leave of a file that is written in place (a file with
// several hard links, in a folder that may not be written, or whose owner
// a new file could not get). Everything up to the copy of the staged new
// content over the old file leaves the old file whole; a kill during that
// copy, the one step that cannot be undone, leaves the new content's first
// bytes over the old ones (and the old length until the file is cut), while
// the staged copy beside it still holds the whole new content.

#include "platform/testing/joined_bytes.hpp"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tarvell::testing {

// Whether now is whole's first bytes followed by the rest of old, as the
// copy over the old file leaves it when it is stopped part way.
inline bool is_torn_by_the_final_copy(const Bytes& now, const Bytes& old, const Bytes& whole)
{
    std::size_t copied = 0;
    while (copied < now.size() && copied < whole.size() && now[copied] == whole[copied])
        ++copied;
    if (now.size() > old.size())
        return copied == now.size(); // grown: only new bytes past the old end
    return std::equal(now.begin() + static_cast<std::ptrdiff_t>(copied), now.end(),
                      old.begin() + static_cast<std::ptrdiff_t>(copied));
}

// Whether folder holds a hidden temporary file (".NAME.PID-N~") with
// exactly these bytes.
inline bool keeps_staged_copy(const std::string& folder, const Bytes& whole)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 2 || name.front() != '.' || name.back() != '~' || !entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes == whole)
            return true;
    }
    return false;
}

} // namespace tarvell::testing
