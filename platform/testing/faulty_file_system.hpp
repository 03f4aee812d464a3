#pragma once
// A FileSystem in front of another that fails chosen calls on purpose, so
// that tests reach every error path: a full disk, a failing close, a
// refused rename or delete, a file that cannot be opened.

#include "platform/file_system.hpp"

#include <string>

namespace tarvell {

class FaultyFileSystem final : public FileSystem {
public:
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    // This many bytes are written, then every write fails (-1: never).
    long writes_before_failure = -1;
    // This many bytes are read, then every read fails (-1: never).
    long reads_before_failure = -1;
    bool fail_close = false; // close discards an output and reports 0
    bool fail_rename = false;
    bool fail_remove = false;
    bool fail_seek = false;
    // open() fails for this name (empty: for none), or for every name
    // opened as an output (REPLACE, APPEND or WORK) when fail_open_for_writing is set.
    std::string fail_open_name;
    bool fail_open_for_writing = false;

    FileHandle open(const char* name, OpenMode mode) override;
    std::int16_t read_byte(FileHandle file) override;
    std::int16_t unread_byte(FileHandle file, std::uint8_t byte) override;
    std::int32_t read_block(FileHandle file, std::uint8_t* buffer, std::int32_t count) override;
    std::int16_t write_byte(FileHandle file, std::uint8_t byte) override;
    std::int16_t write_block(FileHandle file, const std::uint8_t* bytes, std::int32_t count) override;
    std::int16_t seek(FileHandle file, std::int32_t offset_bytes) override;
    std::int64_t size(FileHandle file) override;
    std::int16_t close(FileHandle file) override;
    void discard(FileHandle file) override;
    CloseResult close_with_result(FileHandle file) override;
    std::int16_t file_id(FileHandle file, FileId& id) override;
    std::int16_t remove(const char* name) override;
    std::int16_t rename(const char* from, const char* to) override;
    std::int16_t file_exists(const char* name) override;
    std::int16_t same_file(const char* first, const char* second) override;
    // The inner file system's words, or the default ones for fail_open_name.
    OpenRefusal why_not_readable(const char* name) override;
    std::int16_t find_first(const char* pattern, FindData& found) override;
    std::int16_t find_next(FindData& found) override;
    void begin_batch() override { inner_.begin_batch(); }
    std::int16_t end_batch() override { return inner_.end_batch(); }
    std::int32_t cut_part_record(const char* name) override { return inner_.cut_part_record(name); }
    std::int16_t may_write(const char* name) override { return inner_.may_write(name); }
    const char* kept_new_content() override { return inner_.kept_new_content(); }
    const char* kept_old_content() override { return inner_.kept_old_content(); }

private:
    FileSystem& inner_;
};

} // namespace tarvell
