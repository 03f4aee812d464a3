#pragma once
// A small file system of its own (tmpfs), mounted for one test and made the
// current directory, so that a full disk is real: writes fail with ENOSPC
// exactly where a user's disk would make them fail. Mounting needs root;
// without it the test is skipped with a message, except where
// TARVELL_REQUIRE_ROOT_TESTS is set (CI), where a skip would hide a gap.

#include "platform/testing/skip_or_fail.hpp"

#include <cstddef>
#include <string>

namespace tarvell::testing {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t size_bytes = 256 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // False when the disk could not be mounted; why() says why.
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return path_; }

    // Fills the disk with a file of its own (".filler") until about
    // free_bytes are left (0: none at all).
    void fill_leaving(std::size_t free_bytes);
    // Frees what fill_leaving took.
    void unfill();

private:
    std::string path_;
    std::string previous_;
    std::string why_;
    bool mounted_ = false;
};

} // namespace tarvell::testing

// In a test body: skips (or, where root tests are required, fails) when
// the disk is not there.
#define TARVELL_REQUIRE_SMALL_DISK(disk)                \
    TARVELL_SKIP_OR_FAIL_WITHOUT_ROOT((disk).mounted(), \
                                      "a real full disk needs a tmpfs mounted as root (" << (disk).why() << ")")
