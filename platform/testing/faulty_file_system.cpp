/*
 * Passes file calls on to an inner file system and fails those a test has chosen. The fail_ flags
 * act for as long as they are set, while the two counters are budgets in bytes: negative means no
 * limit, zero means spent. Byte and block calls draw on the same budget, and so do all files open
 * through this object, so a failure can be placed at a given byte of the traffic.
 */
#include "platform/testing/faulty_file_system.hpp"

namespace tarvell {

FileHandle FaultyFileSystem::open(const char* name, OpenMode mode)
{
    if (!fail_open_name.empty() && name != nullptr && fail_open_name == name)
        return NO_FILE;
    // READ_WRITE passes here along with READ; the other modes are refused.
    if (fail_open_for_writing && mode != OpenMode::READ && mode != OpenMode::READ_WRITE)
        return NO_FILE;
    return inner_.open(name, mode);
}

std::int16_t FaultyFileSystem::read_byte(FileHandle file)
{
    if (reads_before_failure == 0)
        return READ_FAILED;
    // Charged before the inner call, so a read that finds the end of the file costs one too.
    if (reads_before_failure > 0)
        --reads_before_failure;
    return inner_.read_byte(file);
}

std::int32_t FaultyFileSystem::read_block(FileHandle file, std::uint8_t* buffer, std::int32_t count)
{
    if (reads_before_failure < 0)
        return inner_.read_block(file, buffer, count);
    if (reads_before_failure == 0)
        return -1;
    // The bytes the budget allows are read; the read after them fails.
    const std::int32_t allowed = reads_before_failure < count ? static_cast<std::int32_t>(reads_before_failure) : count;
    // The bytes the budget allows come first, as from a disk whose read
    // fails part way; the call after them fails.
    const std::int32_t got = inner_.read_block(file, buffer, allowed);
    // Charges only what arrived: with 5 left and 8 asked, 5 come back and the next call gives -1.
    // An inner failure leaves the budget alone.
    if (got > 0)
        reads_before_failure -= got;
    return got;
}

std::int16_t FaultyFileSystem::unread_byte(FileHandle file, std::uint8_t byte)
{
    // Gives nothing back to the budget: a byte read, unread and read again costs two.
    return inner_.unread_byte(file, byte);
}

std::int16_t FaultyFileSystem::write_byte(FileHandle file, std::uint8_t byte)
{
    if (writes_before_failure == 0)
        return 0;
    if (writes_before_failure > 0)
        --writes_before_failure;
    return inner_.write_byte(file, byte);
}

std::int16_t FaultyFileSystem::write_block(FileHandle file, const std::uint8_t* bytes, std::int32_t count)
{
    if (writes_before_failure < 0)
        return inner_.write_block(file, bytes, count);
    const std::int32_t allowed =
        writes_before_failure < count ? static_cast<std::int32_t>(writes_before_failure) : count;
    if (allowed > 0 && inner_.write_block(file, bytes, allowed) == 0)
        return 0;
    writes_before_failure -= allowed;
    // Unlike a block read, a cut write fails in the same call: with 5 left and 8 given, 5 bytes
    // reach the file and the result is 0. An empty block succeeds even on a spent budget.
    return allowed == count ? 1 : 0;
}

std::int16_t FaultyFileSystem::seek(FileHandle file, std::int32_t offset_bytes)
{
    return fail_seek ? 0 : inner_.seek(file, offset_bytes);
}

std::int64_t FaultyFileSystem::size(FileHandle file)
{
    return inner_.size(file);
}

std::int16_t FaultyFileSystem::close(FileHandle file)
{
    // A close that fails leaves an output unfinished, as a failing flush
    // or commit on a real disk does.
    if (fail_close) {
        inner_.discard(file);
        return 0;
    }
    return inner_.close(file);
}

CloseResult FaultyFileSystem::close_with_result(FileHandle file)
{
    if (fail_close) {
        inner_.discard(file);
        return CloseResult::FAILED;
    }
    return inner_.close_with_result(file);
}

std::int16_t FaultyFileSystem::file_id(FileHandle file, FileId& id)
{
    return inner_.file_id(file, id);
}

void FaultyFileSystem::discard(FileHandle file)
{
    inner_.discard(file);
}

std::int16_t FaultyFileSystem::remove(const char* name)
{
    return fail_remove ? 0 : inner_.remove(name);
}

std::int16_t FaultyFileSystem::rename(const char* from, const char* to)
{
    // A failing rename never reaches the inner file system, so both names stay as they were.
    return fail_rename ? 0 : inner_.rename(from, to);
}

std::int16_t FaultyFileSystem::file_exists(const char* name)
{
    return inner_.file_exists(name);
}

std::int16_t FaultyFileSystem::same_file(const char* first, const char* second)
{
    return inner_.same_file(first, second);
}

OpenRefusal FaultyFileSystem::why_not_readable(const char* name)
{
    // The refusal was made up by open(), so the inner file system, which may find the file
    // readable, is not asked.
    if (!fail_open_name.empty() && name != nullptr && fail_open_name == name)
        return OpenRefusal{};
    return inner_.why_not_readable(name);
}

std::int16_t FaultyFileSystem::find_first(const char* pattern, FindData& found)
{
    return inner_.find_first(pattern, found);
}

std::int16_t FaultyFileSystem::find_next(FindData& found)
{
    return inner_.find_next(found);
}

} // namespace tarvell
