#pragma once
// The host's files, through C stdio streams on the process's current
// directory.

#include "file_system.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace tarvell {

class HostFileSystem final : public FileSystem {
public:
    static constexpr int MAX_OPEN_FILES = 8;

    HostFileSystem() = default;
    HostFileSystem(const HostFileSystem&) = delete;
    HostFileSystem& operator=(const HostFileSystem&) = delete;
    ~HostFileSystem() override;

    FileHandle open(const char* name, OpenMode mode) override;
    std::int16_t read_byte(FileHandle file) override;
    std::int16_t unread_byte(FileHandle file, std::uint8_t byte) override;
    std::int16_t write_byte(FileHandle file, std::uint8_t byte) override;
    std::int16_t seek(FileHandle file, std::int32_t offset_bytes) override;
    std::int32_t size(FileHandle file) override;
    std::int16_t close(FileHandle file) override;
    std::int16_t remove(const char* name) override;
    std::int16_t rename(const char* from, const char* to) override;
    std::int16_t file_exists(const char* name) override;
    std::int16_t same_file(const char* first, const char* second) override;
    std::int16_t find_first(const char* pattern, FindData& found) override;
    std::int16_t find_next(FindData& found) override;

private:
    struct Slot {
        std::FILE* stream = nullptr;
        bool write_failed = false;
    };
    std::FILE* stream_of(FileHandle file) const;
    std::int16_t report_next(FindData& found);

    Slot slots_[MAX_OPEN_FILES];
    struct Found {
        std::string name;
        std::int32_t size_bytes;
    };
    std::vector<Found> search_results_;
    std::size_t search_next_ = 0;
};

} // namespace tarvell
