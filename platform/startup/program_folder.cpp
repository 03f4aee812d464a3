#include "platform/startup/program_folder.hpp"

#include <climits>
#include <cstring>
#include <unistd.h>

namespace tarvell {

std::int16_t program_folder(std::span<char> folder)
{
    if (folder.empty())
        return 0;
    folder[0] = '\0';
#if defined(__EMSCRIPTEN__)
    // The programs of the web page have no file of their own; their data
    // is built in below /tarvell, as if they were installed there.
    constexpr char WEB_PROGRAM_FOLDER[] = "/tarvell/bin";
    if (sizeof WEB_PROGRAM_FOLDER > folder.size())
        return 0;
    std::memcpy(folder.data(), WEB_PROGRAM_FOLDER, sizeof WEB_PROGRAM_FOLDER);
    return 1;
#else
    char program[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return 0;
    program[length] = '\0';
    char* slash = std::strrchr(program, '/');
    if (slash == nullptr)
        return 0;
    if (slash == program)
        ++slash;
    *slash = '\0';
    const std::size_t bytes = std::strlen(program);
    if (bytes >= folder.size())
        return 0;
    std::memcpy(folder.data(), program, bytes + 1);
    return 1;
#endif
}

} // namespace tarvell
