#include "platform/files/file_name_encoding.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ScratchDirectory;

// "grün.dat" as a German keyboard types it, and as it is on disk.
const std::string TYPED = "gr\xfcn.dat";
// U+00FC becomes two bytes in UTF-8: 0xC0 + 3 and 0x80 + 0x3C, that is C3 BC.
const std::string ON_DISK = "gr\xc3\xbcn.dat";

// One pair that must convert in both directions; what labels it in a failure message.
struct NameCase {
    const char* what;
    std::string program_name;
    std::string disk_name;
};

TEST(FileNameEncoding, ProgramNamesAndDiskNamesTurnIntoEachOther)
{
    const NameCase cases[] = {
        {"ascii stays", "COURSE1.DAT", "COURSE1.DAT"},
        {"a typed name becomes utf-8", TYPED, ON_DISK},
        {"every latin-1 byte", "\xa0\xe9\xff", "\xc2\xa0\xc3\xa9\xc3\xbf"},
    };
    for (const NameCase& c : cases) {
        // A scratch directory for each case, since an existing file under the Latin-1 name would
        // change the answer.
        ScratchDirectory scratch;
        EXPECT_EQ(disk_file_name(c.program_name), c.disk_name) << c.what;
        EXPECT_EQ(program_file_name(c.disk_name), c.program_name) << c.what;
    }
}

// Turning the third name into Latin-1 would give C3 BC. Those bytes already read as UTF-8, so
// disk_file_name would leave them alone and a different file would be meant.
TEST(FileNameEncoding, NamesThatCannotGoBackStayAsTheyAre)
{
    const struct {
        const char* what;
        std::string disk_name;
    } cases[] = {
        {"beyond one byte", "\xe2\x82\xac.dat"},          // the euro sign
        {"not utf-8", "gr\xfcn.dat"},                     // an older program's name
        {"bytes that read as utf-8", "\xc3\x83\xc2\xbc"}, // would open as another name
    };
    for (const auto& c : cases)
        EXPECT_EQ(program_file_name(c.disk_name), c.disk_name) << c.what;
    // A name given on the command line is UTF-8 already.
    EXPECT_EQ(disk_file_name(ON_DISK), ON_DISK);
}

TEST(FileNameEncoding, AnOlderProgramsLatin1NameStillOpens)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_text(TYPED, "old");
    // Must come before the UTF-8 file is written: the Latin-1 name is used only while it alone
    // exists. With both present, the UTF-8 name wins.
    EXPECT_EQ(disk_file_name(TYPED), TYPED);
    ScratchDirectory::write_text(ON_DISK, "new");
    EXPECT_EQ(disk_file_name(TYPED), ON_DISK);
}

TEST(FileNameEncoding, ATypedNameIsWrittenInUtf8AndListedAsTyped)
{
    ScratchDirectory scratch;
    HostFileSystem files;
    const FileHandle out = files.open(TYPED.c_str(), OpenMode::REPLACE);
    ASSERT_NE(out, NO_FILE);
    const std::uint8_t byte = 1;
    EXPECT_EQ(files.write_block(out, &byte, 1), 1);
    EXPECT_EQ(files.finish(out, 1), 1);
    EXPECT_EQ(ScratchDirectory::list(), std::vector<std::string>{ON_DISK});

    // The search must hand out the typed form, and that same name must work again in file_exists
    // and open, as a program would use it.
    FindData found{};
    ASSERT_EQ(files.find_first("*.dat", found), 1);
    EXPECT_EQ(std::string(found.name), TYPED);
    EXPECT_EQ(files.file_exists(found.name), 1);
    const FileHandle in = files.open(found.name, OpenMode::READ);
    ASSERT_NE(in, NO_FILE);
    files.close(in);
}

TEST(FileNameEncoding, ControlCharactersAreFoundAfterAnyConversion)
{
    struct Case {
        const char* name;
        bool control;
    };
    const Case cases[] = {
        {"plain.dat", false},        {"gr\xC3\xBCn.dat", false}, // U+00FC in UTF-8
        {"tab\there.dat", true},                                 // C0
        {"esc\x1B[1m.dat", true},                                // C0
        {"del\x7F.dat", true},                                   // DEL
        {"csi\xC2\x9B.dat", true},                               // U+009B in UTF-8: C1
        {"nel\xC2\x85.dat", true},                               // U+0085 in UTF-8: C1
        {"nbsp\xC2\xA0.dat", false},                             // U+00A0, the first after C1
        {"raw\x9B.dat", true},                                   // not UTF-8: the byte as Latin-1 is C1
        {"raw\xFC.dat", false},                                  // not UTF-8: Latin-1 "ü"
    };
    for (const Case& c : cases)
        EXPECT_EQ(has_control_character(c.name), c.control) << c.name;
    // The byte a typed name holds for U+009B becomes that character on disk.
    EXPECT_TRUE(has_control_character(disk_file_name("a\x9B.dat")));
}

} // namespace
} // namespace tarvell
