#pragma once
// Byte-by-byte copying between two open files, as Connect and Divide copy.

#include "file_system.hpp"

#include <cstdint>

namespace tarvell {

enum class CopyResult : std::int16_t {
    DONE,         // the source ended, or the asked number of bytes was copied
    READ_FAILED,  // a read failed for another reason than the end
    WRITE_FAILED, // a byte could not be written
    ENDED_EARLY,  // the source ended before the asked number of bytes
};

// Copies from the current position of from to to: up to the end of from
// when limit_bytes is negative, otherwise exactly limit_bytes bytes.
CopyResult copy_bytes(FileSystem& files, FileHandle from, FileHandle to, std::int32_t limit_bytes);

} // namespace tarvell
