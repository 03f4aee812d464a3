// Connect and Divide on a real full disk: a small tmpfs of its own that
// fills in the middle of the write. The program says so, and every file
// the user had is exactly as it was, with no temporary file left; killed
// at any moment on the way, no file is torn either.

#include "courseutil/tests/course_files.hpp"
#include "course/hole_record.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/small_disk.hpp"
#include "courseutil/tests/write_safety_support.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell::courseutil_testing {
namespace {

using testing::Bytes;
using testing::joined;
using testing::ScratchDirectory;

// Connect: a small A.DAT and a large B.DAT, sized by the block outputs are
// written in: the first block of the output reaches the disk, and the disk
// fills in the second, while B.DAT is copied (after A.DAT was).
constexpr int A_HOLES = 10;
constexpr int B_HOLES = (FILE_BLOCK_BYTES * 5 / 2 - A_HOLES * HOLE_RECORD_SIZE) / HOLE_RECORD_SIZE;
constexpr int OLD_HOLES = 20;
constexpr std::size_t CONNECT_FREE_BYTES = FILE_BLOCK_BYTES * 3 / 2;
constexpr std::size_t DISK_BYTES = FILE_BLOCK_BYTES * 5 + 64 * 1024;

// Divide: A.DAT of four holes; COURSE1.DAT and COURSE2.DAT are new and
// take the last two free pages, COURSE3.DAT and COURSE4.DAT exist, and
// the disk is full when COURSE3.DAT's new piece is written.
std::size_t divide_free_bytes()
{
    return 2 * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

struct Contents {
    Bytes a = course_bytes(A_HOLES, 1);
    Bytes b = course_bytes(B_HOLES, 2);
    Bytes old = course_bytes(OLD_HOLES, 9);
    Bytes source = course_bytes(4, 3);
    Bytes old_piece3 = course_bytes(1, 23);
    Bytes old_piece4 = course_bytes(1, 24);
};

// Built once: the large files take a moment.
const Contents& contents()
{
    static const Contents built;
    return built;
}

const ContentNames& content_names()
{
    static const ContentNames names = {
        {"a", contents().a},
        {"b", contents().b},
        {"old", contents().old},
        {"source", contents().source},
        {"piece1", record_bytes(1, 3)},
        {"piece2", record_bytes(2, 3)},
        {"old3", contents().old_piece3},
        {"old4", contents().old_piece4},
    };
    return names;
}

enum class Job { CONNECT_OVERWRITE, CONNECT_ADD, CONNECT_ADD_INTO_CHOSEN, DIVIDE_OVER_PIECES };

const char* job_name(Job job)
{
    switch (job) {
    case Job::CONNECT_OVERWRITE: return "ConnectOverwrite";
    case Job::CONNECT_ADD: return "ConnectAdd";
    case Job::CONNECT_ADD_INTO_CHOSEN: return "ConnectAddIntoChosen";
    case Job::DIVIDE_OVER_PIECES: break;
    }
    return "DivideOverPieces";
}

void PrintTo(Job job, std::ostream* out)
{
    *out << job_name(job);
}

// Writes the job's files into the current directory (the small disk,
// still empty); the caller fills the disk afterwards.
ScenarioFolder set_up(Job job)
{
    const Contents& c = contents();
    ScenarioFolder folder;
    switch (job) {
    case Job::CONNECT_OVERWRITE:
        folder.keys = "a{Down}acOUT.DAT{Enter}o";
        folder.files = {
            {"A.DAT", c.a, c.a}, {"B.DAT", c.b, c.b}, {"OUT.DAT", c.old, joined({c.a, c.b}), Identity::REPLACED}};
        break;
    case Job::CONNECT_ADD:
        folder.keys = "a{Down}acOUT.DAT{Enter}a";
        folder.files = {{"A.DAT", c.a, c.a},
                        {"B.DAT", c.b, c.b},
                        {"OUT.DAT", c.old, joined({c.old, c.a, c.b}), Identity::KEPT, true}};
        folder.staged_beside = false;
        break;
    case Job::CONNECT_ADD_INTO_CHOSEN:
        folder.keys = "a{Down}acA.DAT{Enter}a";
        folder.files = {{"A.DAT", c.a, joined({c.a, c.a, c.b}), Identity::REPLACED},
                        {"B.DAT", c.b, c.b},
                        {"OUT.DAT", c.old, c.old}};
        break;
    case Job::DIVIDE_OVER_PIECES:
        folder.keys = "e";
        folder.files = {{"A.DAT", c.source, c.source},
                        {"COURSE1.DAT", {}, record_bytes(1, 3), Identity::MADE},
                        {"COURSE2.DAT", {}, record_bytes(2, 3), Identity::MADE},
                        {"COURSE3.DAT", c.old_piece3, record_bytes(3, 3), Identity::REPLACED},
                        {"COURSE4.DAT", c.old_piece4, record_bytes(4, 3), Identity::REPLACED}};
        break;
    }
    for (const NamedFile& file : folder.files)
        if (file.identity != Identity::MADE)
            ScratchDirectory::write_file(file.name, file.before);
    return folder;
}

std::size_t free_bytes_for(Job job)
{
    return job == Job::DIVIDE_OVER_PIECES ? divide_free_bytes() : CONNECT_FREE_BYTES;
}

// ---------------------------------------------------------------------------

struct FullDiskCase {
    Job job;
    const char* shown;
    Names after; // the whole disk but the filler, as describe_folder tells it
};

void PrintTo(const FullDiskCase& row, std::ostream* out)
{
    *out << job_name(row.job);
}

#define ASKED(name) "[Connect] filename :" name "\r\n" name " already exists. [O]verwrite / [A]dd ?"

const FullDiskCase FULL_DISKS[] = {
    {Job::CONNECT_OVERWRITE,
     ASKED("OUT.DAT") "\r\nA.DAT ... Connected\r\n[Error] Data writing\r\nOUT.DAT: not changed",
     {"A.DAT: file 644 a", "B.DAT: file 644 b", "OUT.DAT: file 644 old"}},
    {Job::CONNECT_ADD,
     ASKED("OUT.DAT") "\r\nA.DAT ... Connected\r\n[Error] Data writing\r\nOUT.DAT: not changed",
     {"A.DAT: file 644 a", "B.DAT: file 644 b", "OUT.DAT: file 644 old"}},
    {Job::CONNECT_ADD_INTO_CHOSEN,
     ASKED("A.DAT") "\r\nA.DAT ... Connected\r\n[Error] Data writing\r\nA.DAT: not changed",
     {"A.DAT: file 644 a", "B.DAT: file 644 b", "OUT.DAT: file 644 old"}},
    {Job::DIVIDE_OVER_PIECES,
     "\r\nCOURSE1.DAT is created.\r\nCOURSE2.DAT is created.[Error] File writing\r\n",
     {"A.DAT: file 644 source", "COURSE1.DAT: file 644 piece1", "COURSE2.DAT: file 644 piece2",
      "COURSE3.DAT: file 644 old3", "COURSE4.DAT: file 644 old4"}},
};

class FullDiskTest : public ::testing::Test {
protected:
    NewFileMask mask;
};

class FullDiskTable : public FullDiskTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskTable, ReportsAndLeavesTheOldFilesAsTheyWere)
{
    const FullDiskCase& row = GetParam();
    testing::SmallDisk disk(DISK_BYTES);
    TARVELL_REQUIRE_SMALL_DISK(disk);
    const ScenarioFolder folder = set_up(row.job);
    disk.fill_leaving(free_bytes_for(row.job));
    const UtilityEnd end = run_utility(folder.keys);
    EXPECT_EQ(end.shown, row.shown);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(describe_folder(content_names(), {".filler"}), row.after);
}

INSTANTIATE_TEST_SUITE_P(WriteSafety, FullDiskTable, ::testing::ValuesIn(FULL_DISKS),
                         [](const ::testing::TestParamInfo<FullDiskCase>& test) { return job_name(test.param.job); });

// ---------------------------------------------------------------------------
// The same jobs killed at every file-changing call on the full disk, in
// blocks of the size the program uses: a write the full disk cuts short
// is one of the points a kill can follow.

KillRuns full_disk_kill_runs(Job job)
{
    KillRuns runs;
    runs.set_up = [job] { return set_up(job); };
    runs.disk_bytes = DISK_BYTES;
    runs.free_bytes = free_bytes_for(job);
    runs.completes = false;
    return runs;
}

class KillOnAFullDisk : public FullDiskTest, public ::testing::WithParamInterface<Job> {};

TEST_P(KillOnAFullDisk, LeavesEveryFileOldOrWhole)
{
    {
        testing::SmallDisk probe(64 * 1024);
        TARVELL_REQUIRE_SMALL_DISK(probe);
    }
    expect_whole_after_every_kill(full_disk_kill_runs(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(WriteSafety, KillOnAFullDisk,
                         // Add reserves each block's room before writing it, so a
                         // full disk never leaves part of a record at the end.
                         ::testing::Values(Job::CONNECT_OVERWRITE, Job::CONNECT_ADD, Job::CONNECT_ADD_INTO_CHOSEN,
                                           Job::DIVIDE_OVER_PIECES),
                         [](const ::testing::TestParamInfo<Job>& test) { return job_name(test.param); });

} // namespace
} // namespace tarvell::courseutil_testing
