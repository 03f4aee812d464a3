// The built program, run as a user runs it, on real files.

#include "perlomat/tests/perlomat_fixture.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::joined;
using testing::old_record;
using testing::ProcessRequest;
using testing::ProcessResult;
using testing::record_of;
using testing::ScratchDirectory;

// Gives each test a new scratch directory and runs the program with that as its working directory.
// The tests write and read their files by bare names such as OLD.DAT, so those names must mean the
// same place for the test and for the program.
class PerlomatProgram : public ::testing::Test {
protected:
    ScratchDirectory scratch;

    ProcessResult run(std::vector<std::string> arguments)
    {
        ProcessRequest request;
        request.program = testing::built_program("bin/perlomat");
        request.arguments = std::move(arguments);
        request.working_directory = scratch.path();
        return testing::run_process(request);
    }
};

TEST_F(PerlomatProgram, ConvertsInPlace)
{
    // The middle value is the old terrain code: 14 must come back as TERRAIN_GREEN and 12 as
    // TERRAIN_POND, while the first and last values of each record carry over unchanged.
    ScratchDirectory::write_file("OLD.DAT", joined({old_record(3, 14, 4), old_record(5, 12, 255)}));
    const ProcessResult result = run({"OLD.DAT"});
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.output, "\n2 Hole(s) Completed.");
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"),
              joined({record_of(3, TERRAIN_GREEN, 4), record_of(5, TERRAIN_POND, 255)}));
    // The converted file must be the only one left, so a temporary file that stayed behind fails
    // here.
    EXPECT_EQ(ScratchDirectory::list(), std::vector<std::string>{"OLD.DAT"});
}

TEST_F(PerlomatProgram, UsageAndFailuresEndWithStatusOne)
{
    // This record already has the form that a conversion produces, so the last case below is a
    // second conversion, which the program must refuse.
    const Bytes current = record_of(4, 2, 5);
    ScratchDirectory::write_file("NEW.DAT", current);
    struct Case {
        std::vector<std::string> arguments;
        const char* output;
    };
    // The messages are expected on standard output, not standard error, and are compared whole,
    // line ends included.
    const Case cases[] = {
        {{}, "Ver.1.02\nUsage: PERLOMAT filename\n"},
        {{"MISSING.DAT"}, "file can't open\n"},
        {{"NEW.DAT"}, "Fileread Error\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = run(c.arguments);
        EXPECT_EQ(result.exit_status, 1) << c.output << result.errors;
        EXPECT_EQ(result.output, c.output);
    }
    // A refused run must leave its input byte for byte as it was, and no bytes under the temporary
    // name.
    EXPECT_EQ(ScratchDirectory::read_file("NEW.DAT"), current);
    EXPECT_TRUE(ScratchDirectory::read_file("$$$.$$$").empty());
}

TEST_F(PerlomatProgram, OldFileOnAnotherFileSystemIsStillReplaced)
{
    // The temporary file cannot be renamed across file systems; the
    // converted bytes must still end under the old name.
    const std::string other = "/dev/shm";
    // The word struct is needed because stat is also the name of a function. Both variables are
    // zeroed by their braces.
    struct stat here {
    }, there{};
    // The device numbers are compared only after both stat calls succeeded. With equal devices a
    // plain rename would work, and the test would prove nothing.
    if (::stat(scratch.path().c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || ::access(other.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at " << other;
    // /dev/shm is shared by all processes, so the process id keeps test runs at the same time from
    // using one file.
    const std::string old_name = other + "/perlomat-test-" + std::to_string(::getpid()) + ".dat";
    ScratchDirectory::write_file(old_name, joined({old_record(4, 7, 1), old_record(3, 20, 2)}));

    // The result is read and the file removed before the first check, since the scratch directory
    // does not clean up /dev/shm.
    const ProcessResult result = run({old_name});
    const Bytes after = ScratchDirectory::read_file(old_name);
    std::filesystem::remove(old_name);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.output, "\n2 Hole(s) Completed.");
    EXPECT_EQ(after, joined({record_of(4, TERRAIN_BANKER, 1), record_of(3, TERRAIN_JUMP, 2)}));
    // The named file lies elsewhere, so the working directory must end with nothing in it,
    // temporary file included.
    EXPECT_TRUE(ScratchDirectory::list().empty());
}

} // namespace
} // namespace tarvell
