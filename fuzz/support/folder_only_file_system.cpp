/*
 * Checks the names given to the calls defined here before the inner file system sees them, and
 * answers a refused name itself with the call's failure value. Calls that may change the folder
 * raise the counter ahead of that check.
 */
#include "fuzz/support/folder_only_file_system.hpp"

#include <cstring>

namespace tarvell::fuzzing {

namespace {

bool in_folder(const char* name)
{
    // A null name is refused before strchr could read it; an empty one has no slash and passes.
    return name != nullptr && std::strchr(name, '/') == nullptr;
}

} // namespace

FileHandle FolderOnlyFileSystem::open(const char* name, OpenMode mode)
{
    // A refused call is counted too, so the count can exceed the changes made.
    if (mode != OpenMode::READ)
        ++changing_calls_;
    return in_folder(name) ? inner_.open(name, mode) : NO_FILE;
}

std::int16_t FolderOnlyFileSystem::remove(const char* name)
{
    ++changing_calls_;
    return in_folder(name) ? inner_.remove(name) : 0;
}

std::int16_t FolderOnlyFileSystem::rename(const char* from, const char* to)
{
    ++changing_calls_;
    return in_folder(from) && in_folder(to) ? inner_.rename(from, to) : 0;
}

std::int16_t FolderOnlyFileSystem::file_exists(const char* name)
{
    return in_folder(name) ? inner_.file_exists(name) : 0;
}

OpenRefusal FolderOnlyFileSystem::why_not_readable(const char* name)
{
    // A refused name gets the base class's answer, so the inner file system never looks at it.
    return in_folder(name) ? inner_.why_not_readable(name) : FileSystem::why_not_readable(name);
}

std::int32_t FolderOnlyFileSystem::cut_part_record(const char* name)
{
    ++changing_calls_;
    return in_folder(name) ? inner_.cut_part_record(name) : 0;
}

std::int16_t FolderOnlyFileSystem::may_write(const char* name)
{
    return in_folder(name) ? inner_.may_write(name) : 0;
}

std::int16_t FolderOnlyFileSystem::same_file(const char* first, const char* second)
{
    return in_folder(first) && in_folder(second) ? inner_.same_file(first, second) : 0;
}

} // namespace tarvell::fuzzing
