/*
 * Wraps another file system, inner_, and makes chosen calls report failure while the rest pass
 * straight through. The switches and counters are read at each call, so a change takes effect from
 * the next one.
 */
#include "faulty_file_system.hpp"

namespace tarvell {

FileHandle FaultyFileSystem::open(const char* name, OpenMode mode)
{
    // An empty fail_open_name selects no file, and the null check must precede the comparison,
    // which would read through name.
    if (!fail_open_name.empty() && name != nullptr && fail_open_name == name)
        return NO_FILE;
    if (fail_open_for_writing && (mode == OpenMode::WRITE || mode == OpenMode::APPEND))
        return NO_FILE;
    return inner_.open(name, mode);
}

std::int16_t FaultyFileSystem::read_byte(FileHandle file)
{
    // The count stops at 0, so failure lasts: with 2, two reads pass and every later one fails
    // until it is set again. A negative count never runs down and so never fails.
    if (reads_before_failure == 0)
        return READ_FAILED;
    if (reads_before_failure > 0)
        --reads_before_failure;
    return inner_.read_byte(file);
}

std::int16_t FaultyFileSystem::unread_byte(FileHandle file, std::uint8_t byte)
{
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

std::int16_t FaultyFileSystem::seek(FileHandle file, std::int32_t offset_bytes)
{
    // A failing seek does not reach inner_, so the position stays where it was.
    return fail_seek ? 0 : inner_.seek(file, offset_bytes);
}

std::int32_t FaultyFileSystem::size(FileHandle file)
{
    return inner_.size(file);
}

std::int16_t FaultyFileSystem::close(FileHandle file)
{
    // The inner file is closed even when failure is reported, so that its handle is not left open.
    const std::int16_t closed = inner_.close(file);
    return fail_close ? 0 : closed;
}

std::int16_t FaultyFileSystem::remove(const char* name)
{
    return fail_remove ? 0 : inner_.remove(name);
}

std::int16_t FaultyFileSystem::rename(const char* from, const char* to)
{
    // On a chosen failure inner_ is not called, so both names stay as they were.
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

std::int16_t FaultyFileSystem::find_first(const char* pattern, FindData& found)
{
    return inner_.find_first(pattern, found);
}

std::int16_t FaultyFileSystem::find_next(FindData& found)
{
    return inner_.find_next(found);
}

} // namespace tarvell
