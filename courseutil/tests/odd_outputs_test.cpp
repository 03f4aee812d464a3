// What Connect and Divide do when the name they write is not a plain file
// of ours: a device, a FIFO, a socket, a folder, a broken or looping
// symlink (all refused, and left exactly as they are), or a regular file
// reached through a symlink, with other hard links, a private mode,
// another owner, no write permission, or in a folder we may not write.
// Every row runs the whole program in a child process, so that an output
// that blocks (a FIFO opened for writing) ends in an alarm instead of a
// hung test, and so that a row can run as an ordinary user.

#include "courseutil/tests/course_files.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "courseutil/tests/write_safety_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarvell::courseutil_testing {
namespace {

using testing::Bytes;
using testing::joined;
using testing::ScratchDirectory;

// The name the odd thing is made under: Connect's typed output, or the
// first piece Divide writes.
const std::string CONNECT_OUTPUT = "OUT.BIN";
const std::string FIRST_PIECE = "COURSE1.DAT";

// Every row starts from A.DAT (2 holes) and B.DAT (1 hole); Connect joins
// A.DAT and B.DAT, Divide cuts A.DAT (the first file listed). The odd
// thing, where it is a file, holds one hole of its own ("old").
const Bytes a = course_bytes(2, 1);
const Bytes b = course_bytes(1, 2);
const Bytes old = course_bytes(1, 9);

const ContentNames CONTENTS = {
    {"a", a},
    {"b", b},
    {"old", old},
    {"a+b", joined({a, b})},
    {"old+a+b", joined({old, a, b})},
    {"a+a+b", joined({a, a, b})},
    {"piece1", record_bytes(1, 1)},
    {"piece2", record_bytes(2, 1)},
};

// --- the odd things, made under name ---

void make_link_to_dev_full(const std::string& name)
{
    ASSERT_EQ(::symlink("/dev/full", name.c_str()), 0) << error_text();
}

void make_char_device(const std::string& name)
{
    // The same device as /dev/full: every write to it fails.
    ASSERT_EQ(::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << error_text();
}

void make_fifo(const std::string& name)
{
    ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0) << error_text();
}

void make_socket(const std::string& name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0) << error_text();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name.c_str());
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    ASSERT_EQ(bound, 0) << error_text();
}

void make_folder(const std::string& name)
{
    ASSERT_EQ(::mkdir(name.c_str(), 0755), 0) << error_text();
}

void make_dangling_link(const std::string& name)
{
    ASSERT_EQ(::symlink("MISSING.BIN", name.c_str()), 0) << error_text();
}

void make_looping_link(const std::string& name)
{
    ASSERT_EQ(::symlink(name.c_str(), name.c_str()), 0) << error_text();
}

void make_link_to_file(const std::string& name)
{
    ScratchDirectory::write_file("REAL.BIN", old);
    ASSERT_EQ(::symlink("REAL.BIN", name.c_str()), 0) << error_text();
}

void make_link_to_the_source(const std::string& name)
{
    ASSERT_EQ(::symlink("A.DAT", name.c_str()), 0) << error_text();
}

void make_hard_linked_file(const std::string& name)
{
    ScratchDirectory::write_file(name, old);
    ASSERT_EQ(::link(name.c_str(), "HARD.BIN"), 0) << error_text();
}

void make_other_name_of_source(const std::string& name)
{
    ASSERT_EQ(::link("A.DAT", name.c_str()), 0) << error_text();
}

void make_private_file(const std::string& name)
{
    ScratchDirectory::write_file(name, old);
    ASSERT_EQ(::chmod(name.c_str(), 0600), 0) << error_text();
}

void make_file_of_other_owner(const std::string& name)
{
    ScratchDirectory::write_file(name, old);
    ASSERT_EQ(::chown(name.c_str(), OTHER_USER, OTHER_GROUP), 0) << error_text();
}

// The other user's own file that they may not write, in a folder they may.
void make_read_only_file(const std::string& name)
{
    ScratchDirectory::write_file(name, old);
    ASSERT_EQ(::chown(name.c_str(), OTHER_USER, OTHER_GROUP), 0) << error_text();
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0) << error_text();
    ASSERT_EQ(::chmod(".", 0777), 0) << error_text();
}

// The other user's writable file, in their folder that they may not write.
void make_file_in_read_only_folder(const std::string& name)
{
    ScratchDirectory::write_file(name, old);
    ASSERT_EQ(::chown(name.c_str(), OTHER_USER, OTHER_GROUP), 0) << error_text();
    ASSERT_EQ(::chown(".", OTHER_USER, OTHER_GROUP), 0) << error_text();
    ASSERT_EQ(::chmod(".", 0555), 0) << error_text();
}

enum class Command {
    CONNECT,           // no file is there to ask about: the answer key typed after the name is never read
    CONNECT_OVERWRITE, // answered O
    CONNECT_ADD,       // answered A
    DIVIDE,
};

enum class Who {
    ANYONE,
    ROOT,       // making the odd thing needs root
    OTHER_USER, // the run is an ordinary user's (root may write anything); switching needs root
};

struct OddOutputCase {
    const char* test_name;
    void (*make)(const std::string& name);
    Command command;
    Who who;
    const char* shown;
    int status;
    Names after; // the whole folder, as describe_folder tells it
};

// A failing row is named by its test name, not dumped as bytes.
void PrintTo(const OddOutputCase& row, std::ostream* out)
{
    *out << row.test_name;
}

const char* const CONNECT_REFUSED = "[Connect] filename :OUT.BIN\r\n"
                                    "File Write Error\r\n[Error] Output file cannot be accessed.";
const char* const CONNECT_ASKED_DONE = "[Connect] filename :OUT.BIN\r\n"
                                       "OUT.BIN already exists. [O]verwrite / [A]dd ?"
                                       "\r\nA.DAT ... Connected\r\nB.DAT ... Connected";
const char* const CONNECT_ASKED_REFUSED = "[Connect] filename :OUT.BIN\r\n"
                                          "OUT.BIN already exists. [O]verwrite / [A]dd ?"
                                          "File Write Error\r\n[Error] Output file cannot be accessed.";
// Connect's last line: what became of the output.
std::string connect_outcome(const OddOutputCase& row)
{
    const std::string shown = row.shown;
    if (shown == CONNECT_ASKED_DONE)
        return row.command == Command::CONNECT_ADD ? "\r\nOUT.BIN: 2 courses added" : "\r\nOUT.BIN: 2 courses joined";
    if (shown == CONNECT_REFUSED || shown == CONNECT_ASKED_REFUSED)
        return "\r\nOUT.BIN: not changed";
    return "";
}

const char* const DIVIDE_DONE = "\r\nCOURSE1.DAT is created.\r\nCOURSE2.DAT is created.";
const char* const DIVIDE_REFUSED = "[Error] File creating\r\n";
const char* const DIVIDE_FIRST_ONLY = "\r\nCOURSE1.DAT is created.[Error] File creating\r\n";

const std::string A_LINE = "A.DAT: file 644 a";
const std::string B_LINE = "B.DAT: file 644 b";

// clang-format off
const OddOutputCase ODD_OUTPUTS[] = {
    // Refused: nothing is written, the thing stays what it was, and
    // nothing else is made (no temporary, no symlink target).
    {"LinkToDevFull_Connect", make_link_to_dev_full, Command::CONNECT, Who::ANYONE, CONNECT_REFUSED, 1,
     {A_LINE, B_LINE, "OUT.BIN: link to /dev/full"}},
    {"LinkToDevFull_Divide", make_link_to_dev_full, Command::DIVIDE, Who::ANYONE, DIVIDE_REFUSED, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: link to /dev/full"}},
    {"CharDevice_Connect", make_char_device, Command::CONNECT, Who::ROOT, CONNECT_REFUSED, 1,
     {A_LINE, B_LINE, "OUT.BIN: char device 1,7"}},
    {"CharDevice_Divide", make_char_device, Command::DIVIDE, Who::ROOT, DIVIDE_REFUSED, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: char device 1,7"}},
    {"Fifo_Connect", make_fifo, Command::CONNECT, Who::ANYONE, CONNECT_REFUSED, 1,
     {A_LINE, B_LINE, "OUT.BIN: fifo"}},
    {"Fifo_Divide", make_fifo, Command::DIVIDE, Who::ANYONE, DIVIDE_REFUSED, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: fifo"}},
    {"Socket_Connect", make_socket, Command::CONNECT, Who::ANYONE, CONNECT_REFUSED, 1,
     {A_LINE, B_LINE, "OUT.BIN: socket"}},
    {"Socket_Divide", make_socket, Command::DIVIDE, Who::ANYONE, DIVIDE_REFUSED, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: socket"}},
    {"Folder_Connect", make_folder, Command::CONNECT, Who::ANYONE, CONNECT_REFUSED, 1,
     {A_LINE, B_LINE, "OUT.BIN: folder 755, empty"}},
    {"Folder_Divide", make_folder, Command::DIVIDE, Who::ANYONE, DIVIDE_REFUSED, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: folder 755, empty"}},
    {"DanglingLink_Connect", make_dangling_link, Command::CONNECT, Who::ANYONE, CONNECT_REFUSED, 1,
     {A_LINE, B_LINE, "OUT.BIN: link to MISSING.BIN"}},
    {"DanglingLink_Divide", make_dangling_link, Command::DIVIDE, Who::ANYONE, DIVIDE_REFUSED, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: link to MISSING.BIN"}},
    {"LoopingLink_Connect", make_looping_link, Command::CONNECT, Who::ANYONE, CONNECT_REFUSED, 1,
     {A_LINE, B_LINE, "OUT.BIN: link to OUT.BIN"}},
    {"LoopingLink_Divide", make_looping_link, Command::DIVIDE, Who::ANYONE, DIVIDE_REFUSED, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: link to COURSE1.DAT"}},

    // A symlink to a regular file is written through: the target holds
    // the result and the link stays a link.
    {"LinkToFile_ConnectOverwrite", make_link_to_file, Command::CONNECT_OVERWRITE, Who::ANYONE, CONNECT_ASKED_DONE,
     1, {A_LINE, B_LINE, "OUT.BIN: link to REAL.BIN", "REAL.BIN: file 644 a+b"}},
    {"LinkToFile_ConnectAdd", make_link_to_file, Command::CONNECT_ADD, Who::ANYONE, CONNECT_ASKED_DONE, 1,
     {A_LINE, B_LINE, "OUT.BIN: link to REAL.BIN", "REAL.BIN: file 644 old+a+b"}},
    {"LinkToFile_Divide", make_link_to_file, Command::DIVIDE, Who::ANYONE, DIVIDE_DONE, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: link to REAL.BIN", "COURSE2.DAT: file 644 piece2", "REAL.BIN: file 644 piece1"}},

    // A symlink to one of the files read: that file is written through the
    // link, and every record still comes from it as it was.
    {"LinkToAChosenFile_ConnectOverwrite", make_link_to_the_source, Command::CONNECT_OVERWRITE, Who::ANYONE,
     CONNECT_ASKED_DONE, 1, {"A.DAT: file 644 a+b", B_LINE, "OUT.BIN: link to A.DAT"}},
    {"LinkToAChosenFile_ConnectAdd", make_link_to_the_source, Command::CONNECT_ADD, Who::ANYONE, CONNECT_ASKED_DONE,
     1, {"A.DAT: file 644 a+a+b", B_LINE, "OUT.BIN: link to A.DAT"}},
    {"LinkToTheSource_Divide", make_link_to_the_source, Command::DIVIDE, Who::ANYONE, DIVIDE_DONE, 1,
     {"A.DAT: file 644 piece1", B_LINE, "COURSE1.DAT: link to A.DAT", "COURSE2.DAT: file 644 piece2"}},

    // A file with another hard link is written in place: both names show
    // the result.
    {"HardLinked_ConnectOverwrite", make_hard_linked_file, Command::CONNECT_OVERWRITE, Who::ANYONE,
     CONNECT_ASKED_DONE, 1, {A_LINE, B_LINE, "HARD.BIN: file 644 a+b, 2 links", "OUT.BIN: file 644 a+b, 2 links"}},
    {"HardLinked_ConnectAdd", make_hard_linked_file, Command::CONNECT_ADD, Who::ANYONE, CONNECT_ASKED_DONE, 1,
     {A_LINE, B_LINE, "HARD.BIN: file 644 old+a+b, 2 links", "OUT.BIN: file 644 old+a+b, 2 links"}},
    {"HardLinked_Divide", make_hard_linked_file, Command::DIVIDE, Who::ANYONE, DIVIDE_DONE, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: file 644 piece1, 2 links", "COURSE2.DAT: file 644 piece2",
      "HARD.BIN: file 644 piece1, 2 links"}},
    // ...except where the piece's name is the source itself: the piece
    // becomes a file of its own and the source stays whole.
    {"OtherNameOfTheSource_Divide", make_other_name_of_source, Command::DIVIDE, Who::ANYONE, DIVIDE_DONE, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: file 644 piece1", "COURSE2.DAT: file 644 piece2"}},

    // The result keeps the file's mode and its owner.
    {"PrivateFile_ConnectOverwrite", make_private_file, Command::CONNECT_OVERWRITE, Who::ANYONE, CONNECT_ASKED_DONE,
     1, {A_LINE, B_LINE, "OUT.BIN: file 600 a+b"}},
    {"PrivateFile_ConnectAdd", make_private_file, Command::CONNECT_ADD, Who::ANYONE, CONNECT_ASKED_DONE, 1,
     {A_LINE, B_LINE, "OUT.BIN: file 600 old+a+b"}},
    {"PrivateFile_Divide", make_private_file, Command::DIVIDE, Who::ANYONE, DIVIDE_DONE, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: file 600 piece1", "COURSE2.DAT: file 644 piece2"}},
    {"OtherOwner_ConnectOverwrite", make_file_of_other_owner, Command::CONNECT_OVERWRITE, Who::ROOT,
     CONNECT_ASKED_DONE, 1, {A_LINE, B_LINE, "OUT.BIN: file 644 a+b, owner 65534:65534"}},
    {"OtherOwner_ConnectAdd", make_file_of_other_owner, Command::CONNECT_ADD, Who::ROOT, CONNECT_ASKED_DONE, 1,
     {A_LINE, B_LINE, "OUT.BIN: file 644 old+a+b, owner 65534:65534"}},
    {"OtherOwner_Divide", make_file_of_other_owner, Command::DIVIDE, Who::ROOT, DIVIDE_DONE, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: file 644 piece1, owner 65534:65534", "COURSE2.DAT: file 644 piece2"}},

    // A file the user may not write is not replaced, though its folder
    // would let a new file take its name.
    {"ReadOnlyFile_ConnectOverwrite", make_read_only_file, Command::CONNECT_OVERWRITE, Who::OTHER_USER,
     CONNECT_ASKED_REFUSED, 1, {A_LINE, B_LINE, "OUT.BIN: file 444 old, owner 65534:65534"}},
    {"ReadOnlyFile_ConnectAdd", make_read_only_file, Command::CONNECT_ADD, Who::OTHER_USER, CONNECT_ASKED_REFUSED,
     1, {A_LINE, B_LINE, "OUT.BIN: file 444 old, owner 65534:65534"}},
    {"ReadOnlyFile_Divide", make_read_only_file, Command::DIVIDE, Who::OTHER_USER, DIVIDE_REFUSED, 1,
     {A_LINE, B_LINE, "COURSE1.DAT: file 444 old, owner 65534:65534"}},

    // A writable file in a folder the user may not write is still written,
    // in place, as "cat > file" would; a new file cannot be made there.
    {"FileInReadOnlyFolder_ConnectOverwrite", make_file_in_read_only_folder, Command::CONNECT_OVERWRITE,
     Who::OTHER_USER, CONNECT_ASKED_DONE, 1, {A_LINE, B_LINE, "OUT.BIN: file 644 a+b, owner 65534:65534"}},
    {"FileInReadOnlyFolder_ConnectAdd", make_file_in_read_only_folder, Command::CONNECT_ADD, Who::OTHER_USER,
     CONNECT_ASKED_DONE, 1, {A_LINE, B_LINE, "OUT.BIN: file 644 old+a+b, owner 65534:65534"}},
    {"FileInReadOnlyFolder_Divide", make_file_in_read_only_folder, Command::DIVIDE, Who::OTHER_USER,
     DIVIDE_FIRST_ONLY, 1, {A_LINE, B_LINE, "COURSE1.DAT: file 644 piece1, owner 65534:65534"}},
};
// clang-format on

std::string keys_of(Command command)
{
    switch (command) {
    case Command::CONNECT: return "a{Down}acOUT.BIN{Enter}a";
    case Command::CONNECT_OVERWRITE: return "a{Down}acOUT.BIN{Enter}o";
    case Command::CONNECT_ADD: return "a{Down}acOUT.BIN{Enter}a";
    case Command::DIVIDE: break;
    }
    return "e";
}

class OddOutputTable : public ::testing::TestWithParam<OddOutputCase> {
protected:
    OddOutputTable()
    {
        write_course("A.DAT", 2, 1);
        write_course("B.DAT", 1, 2);
    }
    ~OddOutputTable() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(staging, ignored);
    }

    NewFileMask mask;
    ScratchDirectory scratch;
    // The run's TMPDIR, where an output staged away from its folder goes:
    // it must be empty again afterwards.
    std::string staging = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvell-staging-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr || ::chmod(pattern.c_str(), 0777) != 0)
            return std::string();
        return pattern;
    }();
};

TEST_P(OddOutputTable, IsRefusedOrWrittenWithoutHarmToWhatIsThere)
{
    const OddOutputCase& row = GetParam();
    if (row.who != Who::ANYONE)
        WRITE_SAFETY_REQUIRE_ROOT();
    ASSERT_FALSE(staging.empty()) << "no staging folder";
    row.make(row.command == Command::DIVIDE ? FIRST_PIECE : CONNECT_OUTPUT);
    ASSERT_FALSE(HasFatalFailure());

    ChildSetup setup;
    setup.as_other_user = row.who == Who::OTHER_USER;
    setup.staging_directory = staging;
    const ChildUtilityEnd end = run_utility_in_child(keys_of(row.command), setup);
    TARVELL_SKIP_OR_FAIL_WITHOUT_ROOT(!end.could_not_switch_user, "could not become user " << OTHER_USER);

    ASSERT_FALSE(end.killed) << "the run was ended by signal " << end.status << " (an alarm: it hung)";
    EXPECT_EQ(end.shown, row.shown + connect_outcome(row));
    EXPECT_EQ(end.status, row.status);
    EXPECT_EQ(describe_folder(CONTENTS), row.after);
    EXPECT_TRUE(std::filesystem::is_empty(staging)) << "a staged output was left in " << staging;
    struct stat full {};
    ASSERT_EQ(::lstat("/dev/full", &full), 0);
    EXPECT_TRUE(S_ISCHR(full.st_mode)) << "/dev/full is no longer a device";
}

INSTANTIATE_TEST_SUITE_P(WriteSafety, OddOutputTable, ::testing::ValuesIn(ODD_OUTPUTS),
                         [](const ::testing::TestParamInfo<OddOutputCase>& test) {
                             return std::string(test.param.test_name);
                         });

} // namespace
} // namespace tarvell::courseutil_testing
