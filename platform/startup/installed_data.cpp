#include "platform/startup/installed_data.hpp"

#include "platform/startup/program_folder.hpp"

#include <climits>
#include <cstring>

namespace tarvell {

namespace {

// Copies text into path with its NUL; 0 (path empty) when it does not fit.
std::int16_t copy_path(const char* text, std::span<char> path)
{
    const std::size_t length = std::strlen(text);
    if (path.empty())
        return 0;
    if (length >= path.size()) {
        path[0] = '\0';
        return 0;
    }
    std::memcpy(path.data(), text, length + 1);
    return 1;
}

} // namespace

std::int16_t installed_data_path(const char* name, std::span<char> path)
{
    if (path.empty())
        return 0;
    path[0] = '\0';
    char program[PATH_MAX];
    if (program_folder(program) == 0)
        return 0;
    const std::size_t folder_bytes = std::strlen(program);
    const std::size_t data_bytes = std::strlen(TARVELL_DATA_FROM_PROGRAMS);
    const std::size_t name_bytes = std::strlen(name);
    // folder + "/" + data folder + "/" + name + NUL
    if (folder_bytes + data_bytes + name_bytes + 3 > path.size())
        return 0;
    // The pieces are copied one after the other; the name's copy brings the
    // NUL that ends the path.
    char* end = path.data();
    std::memcpy(end, program, folder_bytes); // NOLINT(bugprone-not-null-terminated-result)
    end += folder_bytes;
    *end++ = '/';
    std::memcpy(end, TARVELL_DATA_FROM_PROGRAMS, data_bytes); // NOLINT(bugprone-not-null-terminated-result)
    end += data_bytes;
    *end++ = '/';
    std::memcpy(end, name, name_bytes + 1);
    return 1;
}

std::int16_t find_data_file(FileSystem& files, const char* name, std::span<char> path)
{
    if (!files.file_exists(name) && installed_data_path(name, path) && files.file_exists(path.data()))
        return 1;
    return copy_path(name, path);
}

} // namespace tarvell
