#include "temporary_file.hpp"

#include <cstdio>
#include <cstring>

namespace tarvell {

std::int16_t make_temporary_name(FileSystem& files, const char* beside, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    const char* slash = beside != nullptr ? std::strrchr(beside, '/') : nullptr;
    const int directory_chars = slash != nullptr ? static_cast<int>(slash - beside) + 1 : 0;
    for (int number = 0; number < 100; ++number) {
        const int written = std::snprintf(buffer, static_cast<std::size_t>(size), "%.*s$CU%02d.$$$", directory_chars,
                                          directory_chars > 0 ? beside : "", number);
        if (written < 0 || written >= size) {
            buffer[0] = '\0';
            return 0;
        }
        // same_file of a name with itself tells whether anything at all,
        // a file or a directory, already has that name.
        if (files.same_file(buffer, buffer) == 0)
            return 1;
    }
    buffer[0] = '\0';
    return 0;
}

} // namespace tarvell
