#pragma once
// The host's files limited to the current folder: a name with a "/" in it
// is refused as a name that cannot be opened (open fails, nothing exists),
// so that a file name typed by the fuzzer never reaches outside the
// scratch folder. Everything else goes to the file system behind it.
// It counts the calls that may change the folder, so that a target can
// tell when it need not read the folder again.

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
    std::int16_t write_byte(FileHandle file, std::uint8_t byte) override
    {
        ++changing_calls_;
        return inner_.write_byte(file, byte);
    }
    std::int16_t write_block(FileHandle file, const std::uint8_t* bytes, std::int32_t count) override
    {
        ++changing_calls_;
        return inner_.write_block(file, bytes, count);
    }
    CopyResult copy_bytes(FileHandle from, FileHandle to, std::int64_t limit_bytes) override
    {
        ++changing_calls_;
        return inner_.copy_bytes(from, to, limit_bytes);
    }
    std::int16_t seek(FileHandle file, std::int32_t offset_bytes) override { return inner_.seek(file, offset_bytes); }
    std::int64_t size(FileHandle file) override { return inner_.size(file); }
    std::int16_t close(FileHandle file) override
    {
        ++changing_calls_;
        return inner_.close(file);
    }
    void discard(FileHandle file) override
    {
        ++changing_calls_;
        inner_.discard(file);
    }
    CloseResult close_with_result(FileHandle file) override
    {
        ++changing_calls_;
        return inner_.close_with_result(file);
    }
    std::int16_t file_id(FileHandle file, FileId& id) override { return inner_.file_id(file, id); }
    std::int16_t remove(const char* name) override;
    std::int16_t rename(const char* from, const char* to) override;
    std::int16_t file_exists(const char* name) override;
    std::int16_t same_file(const char* first, const char* second) override;
    OpenRefusal why_not_readable(const char* name) override;
    std::int16_t find_first(const char* pattern, FindData& found) override { return inner_.find_first(pattern, found); }
    std::int16_t find_next(FindData& found) override { return inner_.find_next(found); }
    void begin_batch() override { inner_.begin_batch(); }
    std::int16_t end_batch() override
    {
        ++changing_calls_;
        return inner_.end_batch();
    }
    std::int32_t cut_part_record(const char* name) override;
    std::int16_t may_write(const char* name) override;
    const char* kept_new_content() override { return inner_.kept_new_content(); }
    const char* kept_old_content() override { return inner_.kept_old_content(); }

    // Opens other than for reading, writes, closes, discards, removes,
    // renames, batch ends and cuts so far.
    unsigned long changing_calls() const { return changing_calls_; }

private:
    FileSystem& inner_;
    unsigned long changing_calls_ = 0;
};

} // namespace tarvell::fuzzing
