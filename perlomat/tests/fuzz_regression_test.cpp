// Inputs on which the fuzz target fuzz/targets/perlomat_fuzzer.cpp found an
// invariant broken, kept here as ordinary tests.

#include "perlomat/perlomat.hpp"

#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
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
// error that left it untouched, and, when the copy over it failed after it
// began to change it, an error that says so, with the whole conversion kept
// in "$$$.$$$".
struct FailingFinalCopy {
    const char* what;
    testing::FileCall call;
    int fail_after; // calls of that kind that succeed first
    int fail_errno;
    const char* said;
};

TEST(FuzzRegression, AFailedFinalCopyInPlaceIsToldAsItIs)
{
    const Bytes old_file{3};        // one old record cut after its par
    const Bytes converted{0xFF, 3}; // the marker and the par
    const std::string completed = "\n1 Hole(s) Completed.";
    const FailingFinalCopy cases[] = {
        // fuzz input 0b 00 00 0b 0b 00 45 01 16 00 00: the conversion is
        // longer than the old file, so there is nothing to cut.
        {"cut to length", testing::FileCall::FTRUNCATE, 0, EACCES, completed.c_str()},
        // The first sync is the one of "$$$.$$$", the second the old file's.
        {"flush", testing::FileCall::FSYNC, 1, ENOSPC, PERLOMAT_OVERWRITE_ERROR},
        {"room", testing::FileCall::RESERVE, 0, ENOSPC, PERLOMAT_REPLACE_ERROR},
    };
    for (const FailingFinalCopy& c : cases) {
        ScratchDirectory scratch;
        ScratchDirectory::write_file("OLD.DAT", old_file);
        ASSERT_EQ(::link("OLD.DAT", "twin.dat"), 0);

        testing::ScriptedFileCalls calls;
        calls.failing = true;
        calls.fail_call = c.call;
        calls.fail_after = c.fail_after;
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
            if (host.output == PERLOMAT_REPLACE_ERROR) {
                EXPECT_EQ(now, old_file) << c.what;
            }
        }
        EXPECT_EQ(ScratchDirectory::read_file("twin.dat"), now) << c.what;
    }
}

} // namespace
} // namespace tarvell
