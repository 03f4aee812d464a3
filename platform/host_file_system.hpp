#pragma once
// The host's files, on the process's current directory: POSIX descriptors
// with one block buffer each, and outputs written through output_file.hpp.

#include "platform/file_calls.hpp"
#include "platform/file_system.hpp"
#include "platform/output_file.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tarvell {

class HostFileSystem final : public FileSystem {
public:
    static constexpr int MAX_OPEN_FILES = 8;

    // calls: the system calls that change files (a test's, to fail them);
    // block_bytes: how much an output gathers before it writes (a test's
    // small one gives many writes to fail or be killed at).
    explicit HostFileSystem(FileCalls& calls = host_file_calls(), std::int32_t block_bytes = FILE_BLOCK_BYTES);
    HostFileSystem(const HostFileSystem&) = delete;
    HostFileSystem& operator=(const HostFileSystem&) = delete;
    ~HostFileSystem() override;

    FileHandle open(const char* name, OpenMode mode) override;
    std::int16_t read_byte(FileHandle file) override;
    std::int32_t read_block(FileHandle file, std::uint8_t* buffer, std::int32_t count) override;
    std::int16_t unread_byte(FileHandle file, std::uint8_t byte) override;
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
    OpenRefusal why_not_readable(const char* name) override;
    std::int16_t find_first(const char* pattern, FindData& found) override;
    std::int16_t find_next(FindData& found) override;
    void begin_batch() override;
    std::int16_t end_batch() override;
    std::int32_t cut_part_record(const char* name) override;
    std::int16_t may_write(const char* name) override;
    const char* kept_new_content() override { return kept_new_.c_str(); }
    const char* kept_old_content() override { return kept_old_.c_str(); }

private:
    struct Slot {
        bool in_use = false;
        bool is_output = false;
        bool writable = false;      // an output, or a file opened READ_WRITE
        bool failed = false;        // a write failed: closing reports it
        int fd = -1;                // the descriptor read and written
        std::int16_t pushed = -1;   // a byte given back by unread_byte
        std::int32_t read_next = 0; // read-ahead: buffer[read_next..read_end)
        std::int32_t read_end = 0;
        std::int32_t write_fill = 0;   // bytes gathered for writing
        off_t opened_length_bytes = 0; // READ_WRITE: the length to go back to
        FileIdentity identity;         // READ, READ_WRITE: the file open
        std::unique_ptr<std::uint8_t[]> buffer;
        OutputFile output;
    };
    Slot* slot_of(FileHandle file);
    FileHandle free_slot();
    bool flush(Slot& slot);
    bool drop_read_ahead(Slot& slot);
    bool write_through(Slot& slot, const std::uint8_t* bytes, std::int32_t count);
    void release(Slot& slot);
    // A read/write file back to the length it had when it was opened.
    void cut_back(Slot& slot);
    // Whether a read/write file is longer than when it was opened.
    bool grew(Slot& slot);
    // Notes where a failed output's contents were kept, as the program names files.
    void note_kept(const KeptCopies& kept);
    std::int16_t report_next(FindData& found);

    FileCalls& calls_;
    const std::int32_t block_bytes_;
    std::vector<Slot> slots_;
    struct Found {
        std::string name;
        std::int64_t size_bytes;
    };
    std::vector<Found> search_results_;
    std::size_t search_next_ = 0;
    OutputBatch batch_;
    std::string kept_new_; // see kept_new_content
    std::string kept_old_;
};

} // namespace tarvell
