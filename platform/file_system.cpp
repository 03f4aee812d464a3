#include "platform/file_system.hpp"

namespace tarvell {

std::int16_t FileSystem::finish(FileHandle file, std::int16_t written)
{
    if (written == 1)
        return close(file) == 1 ? 1 : 0;
    discard(file);
    return 0;
}

CloseResult FileSystem::close_with_result(FileHandle file)
{
    return close(file) == 1 ? CloseResult::CLOSED : CloseResult::FAILED;
}

std::int16_t FileSystem::file_id(FileHandle, FileId&)
{
    return 0;
}

OpenRefusal FileSystem::why_not_readable(const char* /*name*/)
{
    return OpenRefusal{};
}

CopyResult FileSystem::copy_bytes(FileHandle from, FileHandle to, std::int64_t limit_bytes)
{
    // One block of whole records at a time: a host writes a full block with
    // one call, so what reaches a file ends at a record's end.
    if (!copy_block_)
        copy_block_ = std::make_unique<std::uint8_t[]>(FILE_BLOCK_BYTES);
    std::uint8_t* const block = copy_block_.get();
    std::int64_t copied = 0;
    while (limit_bytes < 0 || copied < limit_bytes) {
        std::int32_t wanted = FILE_BLOCK_BYTES;
        if (limit_bytes >= 0 && limit_bytes - copied < wanted)
            wanted = static_cast<std::int32_t>(limit_bytes - copied);
        const std::int32_t got = read_block(from, block, wanted);
        if (got < 0)
            return CopyResult::READ_FAILED;
        // Only a read that gives nothing is the end: a short one may be
        // followed by a failure.
        if (got == 0)
            return limit_bytes < 0 ? CopyResult::DONE : CopyResult::ENDED_EARLY;
        if (write_block(to, block, got) == 0)
            return CopyResult::WRITE_FAILED;
        copied += got;
    }
    return CopyResult::DONE;
}

} // namespace tarvell
