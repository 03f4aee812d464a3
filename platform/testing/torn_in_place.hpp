#pragma once
// What a kill can leave of a file that is written in place (a file with
// several hard links, in a folder that may not be written, or whose owner
// a new file could not get). Everything up to the copy of the staged new
// content over the old file leaves the old file whole; a kill during that
// copy leaves the new content's first bytes over the old ones (and the old
// length until the file is cut), while a copy of each content is kept under
// a visible name beside the staged file (beside the file, or in TMPDIR).

#include "platform/testing/joined_bytes.hpp"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

// Whether a name is one of the visible names a file written in place keeps
// its contents under while the new one is copied over it: "OUT-new.DAT"
// and "OUT-old.DAT" for "OUT.DAT" ("OUT-new2.DAT" when that one is taken).
inline bool is_kept_copy_name(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    const std::size_t dot = name.rfind('.');
    std::string stem = name.substr(0, dot == std::string::npos || dot == 0 ? name.size() : dot);
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9')
        stem.pop_back();
    return stem.ends_with("-new") || stem.ends_with("-old");
}

// The bytes of a file, or nothing when it cannot be read.
inline std::optional<Bytes> read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether folder holds a kept copy ("-new" or "-old", see above) with
// exactly these bytes.
inline bool keeps_copy(const std::string& folder, const std::string& which, const Bytes& bytes)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !is_kept_copy_name(name) || name.find(which) == std::string::npos)
            continue;
        if (read_whole(entry.path().string()) == bytes)
            return true;
    }
    return false;
}

// What a kill during the final copy over a file written in place leaves:
// now torn that one way, and both contents kept beside it.
inline bool is_torn_with_both_kept(const std::string& folder, const Bytes& now, const Bytes& old, const Bytes& whole)
{
    return is_torn_by_the_final_copy(now, old, whole) && keeps_copy(folder, "-new", whole) &&
           keeps_copy(folder, "-old", old);
}

} // namespace tarvell::testing
