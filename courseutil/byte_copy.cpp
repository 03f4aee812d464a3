/*
 * Copies one byte per pass and maps the file system's results to a CopyResult.
 */
#include "byte_copy.hpp"

namespace tarvell {

CopyResult copy_bytes(FileSystem& files, FileHandle from, FileHandle to, std::int32_t limit_bytes)
{
    // A limit of 0 reads nothing and gives DONE.
    for (std::int32_t copied = 0; limit_bytes < 0 || copied < limit_bytes; ++copied) {
        const std::int16_t byte = files.read_byte(from);
        // Tested before the sign check, so the end gets its own result.
        if (byte == READ_END)
            return limit_bytes < 0 ? CopyResult::DONE : CopyResult::ENDED_EARLY;
        if (byte < 0)
            return CopyResult::READ_FAILED;
        if (files.write_byte(to, static_cast<std::uint8_t>(byte)) == 0)
            return CopyResult::WRITE_FAILED;
    }
    return CopyResult::DONE;
}

} // namespace tarvell
