#pragma once
// The host's files limited to the current folder: a name with a "/" in it
// is refused as a name that cannot be opened (open fails, nothing exists),
// so that a file name typed by the fuzzer never reaches outside the
// scratch folder. Everything else goes to the file system behind it.

#include "platform/file_system.hpp"

namespace tarvell::fuzzing {

class FolderOnlyFileSystem final : public FileSystem {
public:
    explicit FolderOnlyFileSystem(FileSystem& inner) : inner_(inner) {}

    FileHandle open(const char* name, OpenMode mode) override;
    std::int16_t read_byte(FileHandle file) override { return inner_.read_byte(file); }
    std::int16_t unread_byte(FileHandle file, std::uint8_t byte) override { return inner_.unread_byte(file, byte); }
    std::int32_t read_block(FileHandle file, std::uint8_t* buffer, std::int32_t count) override
    {
        return inner_.read_block(file, buffer, count);
    }
    std::int16_t write_byte(FileHandle file, std::uint8_t byte) override { return inner_.write_byte(file, byte); }
    std::int16_t write_block(FileHandle file, const std::uint8_t* bytes, std::int32_t count) override
    {
        return inner_.write_block(file, bytes, count);
    }
    CopyResult copy_bytes(FileHandle from, FileHandle to, std::int64_t limit_bytes) override
    {
        return inner_.copy_bytes(from, to, limit_bytes);
    }
    std::int16_t seek(FileHandle file, std::int32_t offset_bytes) override { return inner_.seek(file, offset_bytes); }
    std::int64_t size(FileHandle file) override { return inner_.size(file); }
    std::int16_t close(FileHandle file) override { return inner_.close(file); }
    void discard(FileHandle file) override { inner_.discard(file); }
    std::int16_t remove(const char* name) override;
    std::int16_t rename(const char* from, const char* to) override;
    std::int16_t file_exists(const char* name) override;
    std::int16_t same_file(const char* first, const char* second) override;
    std::int16_t find_first(const char* pattern, FindData& found) override { return inner_.find_first(pattern, found); }
    std::int16_t find_next(FindData& found) override { return inner_.find_next(found); }

private:
    FileSystem& inner_;
};

} // namespace tarvell::fuzzing
