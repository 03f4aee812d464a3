// Inputs on which the fuzz target fuzz/targets/perlomat_fuzzer.cpp found an
// invariant broken, kept here as ordinary tests.

#include "perlomat/perlomat.hpp"

#include "platform/files/host_file_system.hpp"
#include "platform/machine/machine.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/scripted_file_calls.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>

namespace tarvell {
namespace {

using testing::ScratchDirectory;
using Bytes = std::vector<std::uint8_t>;

// An old file with a second hard link is converted by a copy over it in
// place. The message must say what the old file's name holds afterwards:
// the conversion after the completion message, the old bytes after an
// error (the copy over it undone from the copy of its old content), and,
// when even that failed, where its old content is; the whole conversion
// stays in "$$$.$$$".
struct FailingFinalCopy {
    const char* what;
    testing::FileCall call;
    int fail_after; // calls of that kind that succeed first
    int fail_times; // and how many fail then (-1: all)
    int fail_errno;
    const char* said;
};

constexpr const char* KEPT = "OLD.DAT: not changed, new content kept in $$$.$$$\n";
constexpr const char* DAMAGED = "OLD.DAT: damaged, old content kept in OLD-old.DAT, new content kept in $$$.$$$\n";

TEST(FuzzRegression, AFailedFinalCopyInPlaceIsToldAsItIs)
{
    const Bytes old_file{3};        // one old record cut after its par
    const Bytes converted{0xFF, 3}; // the marker and the par
    const std::string completed = "\n1 Hole(s) Completed.";
    const FailingFinalCopy cases[] = {
        // fuzz input 0b 00 00 0b 0b 00 45 01 16 00 00: the conversion is
        // longer than the old file, so there is nothing to cut.
        {"cut to length", testing::FileCall::FTRUNCATE, 0, -1, EACCES, completed.c_str()},
        // The syncs: "$$$.$$$", the staged copy, the copy of the old
        // content, then the old file after the copy over it.
        {"flush of the staged copy", testing::FileCall::FSYNC, 1, -1, ENOSPC, KEPT},
        {"flush of the old file", testing::FileCall::FSYNC, 3, 1, EIO, KEPT},
        {"room", testing::FileCall::RESERVE, 0, -1, ENOSPC, KEPT},
        // The writes: "$$$.$$$", the staged copy, the copy of the old
        // content; then the copy over the old file and its undoing fail.
        {"copy over it and back", testing::FileCall::WRITE, 3, -1, EIO, DAMAGED},
    };
    for (const FailingFinalCopy& c : cases) {
        ScratchDirectory scratch;
        ScratchDirectory::write_file("OLD.DAT", old_file);
        ASSERT_EQ(::link("OLD.DAT", "twin.dat"), 0);

        testing::ScriptedFileCalls calls;
        calls.failing = true;
        calls.fail_call = c.call;
        calls.fail_after = c.fail_after;
        calls.fail_times = c.fail_times;
        calls.fail_errno = c.fail_errno;
        HostFileSystem files{calls, 8};
        TestHost host;
        Machine machine{host, files, ConsoleKind::TEXT};
        const char* arguments[] = {"perlomat", "OLD.DAT", nullptr};
        const int status = run_program(machine, [&] { return run_perlomat(machine, 2, arguments); });

        EXPECT_EQ(host.output, c.said) << c.what;
        EXPECT_EQ(status, host.output == completed ? 0 : 1) << c.what;
        const Bytes now = ScratchDirectory::read_file("OLD.DAT");
        if (host.output == completed) {
            EXPECT_EQ(now, converted) << c.what;
            EXPECT_FALSE(ScratchDirectory::exists("$$$.$$$")) << c.what;
        } else {
            EXPECT_EQ(ScratchDirectory::read_file("$$$.$$$"), converted) << c.what;
            if (host.output == std::string(KEPT)) {
                EXPECT_EQ(now, old_file) << c.what;
            } else {
                EXPECT_EQ(ScratchDirectory::read_file("OLD-old.DAT"), old_file) << c.what;
            }
        }
        EXPECT_EQ(ScratchDirectory::read_file("twin.dat"), now) << c.what;
    }
}

} // namespace
} // namespace tarvell
