// The whole checker run in-process: files of every kind named on the
// command line, what is written for them and the exit status; the JSON
// document read back by a JSON parser; courses made by coursegen's run.

#include "coursecheck/coursecheck.hpp"
#include "coursecheck/tests/test_holes.hpp"
#include "coursegen/coursegen.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

using testing::ScratchDirectory;

// What one run left behind. The status starts at -1, which the checker never returns, so a status
// left unset cannot pass for a result.
struct CheckRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Closes a stream of open_memstream and returns what it holds.
std::string stream_text(std::FILE* stream, char*& bytes, std::size_t& length)
{
    // open_memstream brings the pointer and the length up to date only on a flush or close, so the
    // stream is closed before either is read; that is also why both come in by reference. The
    // buffer is the caller's to free, and is freed once it has been copied.
    std::fclose(stream);
    std::string text(bytes, length);
    std::free(bytes);
    return text;
}

// coursecheck with these arguments, its output captured.
CheckRun run_check(const std::vector<std::string>& arguments, std::FILE* out_to = nullptr)
{
    // The first entry stands for the program's name. The other pointers lead into arguments, which
    // outlives the call, and the array has no closing null, so argc alone bounds it.
    std::vector<const char*> argv{"coursecheck"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    char* out_bytes = nullptr;
    char* err_bytes = nullptr;
    std::size_t out_length = 0;
    std::size_t err_length = 0;
    // Both memory streams are opened even when out_to takes the report; run.out is then simply
    // empty, and the clean-up stays the same.
    std::FILE* out = open_memstream(&out_bytes, &out_length);
    std::FILE* err = open_memstream(&err_bytes, &err_length);
    CheckRun run;
    run.status = run_coursecheck(static_cast<int>(argv.size()), argv.data(), out_to ? out_to : out, err);
    run.out = stream_text(out, out_bytes, out_length);
    run.err = stream_text(err, err_bytes, err_length);
    return run;
}

// A sound hole with its cup cell levelled: check_hole finds no cup where it wants one, and that is
// its only fault.
HoleMap hole_without_cup()
{
    HoleMap hole = sound_hole();
    hole.slope[CUP_X][CUP_Y] = SLOPE_LEVEL;
    return hole;
}

// Lays out the scratch directory's files.
void make_files()
{
    ScratchDirectory::write_file("one.dat", course_bytes({sound_hole()}));
    // The fault sits in the middle hole, so the report has to name hole 2 and carry on to the
    // third.
    ScratchDirectory::write_file("broken.dat", course_bytes({sound_hole(), hole_without_cup(), sound_hole()}));
    std::vector<std::uint8_t> cut = course_bytes({sound_hole(), sound_hole()});
    // Cuts the second record down to 98 bytes: 700 in all, one whole hole and a tail.
    cut.resize(HOLE_RECORD_SIZE + 98);
    ScratchDirectory::write_file("cut.dat", cut);
    // Shorter than one record, so these bytes are never decoded as a hole; only their number
    // matters.
    ScratchDirectory::write_file("short.dat", std::vector<std::uint8_t>(100, 0xFF));
    ScratchDirectory::write_file("empty.dat", {});
    ::mkdir("folder", 0755);
    ::mkfifo("fifo", 0644);
}

// One command line with the exact status, output and errors it must give.
struct FileCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FileCase& c)
{
    return out << c.name;
}

// Stands above the table because objects of one source file are initialized in order, and the
// table copies this string while it is built.
const std::string MISSING_ERROR = "coursecheck: missing.dat: cannot be read: No such file or directory\n";

// clang-format off
const FileCase FILE_CASES[] = {
    {"SoundFile", {"one.dat"}, 0, "one.dat: sound, 1 hole\n", ""},
    {"BrokenHoleNamed", {"broken.dat"}, 1, "broken.dat: hole 2: no cup\n", ""},
    {"CutOffLastRecord", {"cut.dat"}, 1, "cut.dat: 98 bytes after hole 1, a cut-off record\n", ""},
    {"CutOffOnly", {"short.dat"}, 1, "short.dat: 100 bytes and no whole hole, a cut-off record\n", ""},
    {"EmptyFile", {"empty.dat"}, 1, "empty.dat: no holes: an empty course cannot be played\n", ""},
    {"Directory", {"folder"}, 2, "", "coursecheck: folder: cannot be read: is a directory\n"},
    {"MissingFile", {"missing.dat"}, 2, "", MISSING_ERROR},
    // A FIFO without a writer is refused at once, not waited on.
    {"Fifo", {"fifo"}, 2, "", "coursecheck: fifo: cannot be read: not a regular file\n"},
    {"Device", {"/dev/null"}, 2, "", "coursecheck: /dev/null: cannot be read: not a regular file\n"},
    // Every file is checked, and the worst outcome decides the status.
    {"OthersStillChecked", {"missing.dat", "one.dat", "broken.dat"}, 2,
     "one.dat: sound, 1 hole\nbroken.dat: hole 2: no cup\n", MISSING_ERROR},
    {"SoundAndFaulty", {"one.dat", "empty.dat"}, 1,
     "one.dat: sound, 1 hole\nempty.dat: no holes: an empty course cannot be played\n", ""},
    {"NameLikeAnOption", {"--", "-x"}, 2, "", "coursecheck: -x: cannot be read: No such file or directory\n"},
};
// clang-format on

class CheckFiles : public ::testing::TestWithParam<FileCase> {
protected:
    // The scratch member is built before SetUp runs, so the files land in its directory. The cases
    // name them by relative paths, which needs that directory to be the current one.
    void SetUp() override { make_files(); }
    // GoogleTest builds a new fixture for each case, so each has a directory of its own and no
    // case sees another's files.
    ScratchDirectory scratch;
};

// Both streams are compared whole, so an extra line on either one fails the case.
TEST_P(CheckFiles, ReportAndStatus)
{
    const FileCase& c = GetParam();
    const CheckRun run = run_check(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
}

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, CheckFiles, ::testing::ValuesIn(FILE_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Like FileCase, but only the start of the output is given, so that the help text can grow without
// changing the table.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out_start;
    std::string err;
};

std::ostream& operator<<(std::ostream& out, const ArgumentCase& c)
{
    return out << c.name;
}

// clang-format off
const ArgumentCase ARGUMENT_CASES[] = {
    {"Help", {"--help"}, 0, "Usage: coursecheck [--json] COURSE...\n", ""},
    {"HelpAfterAFile", {"one.dat", "-h"}, 0, "Usage: coursecheck [--json] COURSE...\n", ""},
    {"Version", {"-V"}, 0, "coursecheck (TARVELL course tools) 1.0\n", ""},
    {"NoFile", {}, 2, "", "coursecheck: no course file named; see 'coursecheck --help'\n"},
    {"OnlyJson", {"--json"}, 2, "", "coursecheck: no course file named; see 'coursecheck --help'\n"},
    {"UnknownOption", {"--bogus", "one.dat"}, 2, "",
     "coursecheck: unknown option '--bogus'; see 'coursecheck --help'\n"},
    {"ValueOnAFlag", {"--json=yes", "one.dat"}, 2, "",
     "coursecheck: option '--json' takes no value; see 'coursecheck --help'\n"},
    {"OptionTwice", {"--json", "one.dat", "--json"}, 2, "",
     "coursecheck: option '--json' given twice; see 'coursecheck --help'\n"},
    // What the user typed is escaped in the one-line error.
    {"UnknownOptionEscaped", {"--\x1b[2J", "one.dat"}, 2, "",
     "coursecheck: unknown option '--\\x1B[2J'; see 'coursecheck --help'\n"},
    // After "--", a name that starts with "-" is a file.
    {"DashNameAfterDoubleDash", {"--", "-one.dat"}, 2, "",
     "coursecheck: -one.dat: cannot be read: No such file or directory\n"},
};
// clang-format on

class CheckArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Needs no scratch directory: all but one of the cases end at their arguments, before a file is
// opened, and the last names a file that must not exist.
TEST_P(CheckArguments, OutputAndStatus)
{
    const ArgumentCase& c = GetParam();
    const CheckRun run = run_check(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, c.out_start.size()), c.out_start);
    // An empty out_start would match any output in the line above; this comparison makes it mean
    // that nothing was written.
    EXPECT_EQ(run.out.empty(), c.out_start.empty());
    EXPECT_EQ(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CheckArguments, ::testing::ValuesIn(ARGUMENT_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// On Linux, writes to /dev/full fail for want of space. The one report line fits in the stream's
// buffer, so the failure comes to light only at the flush that ends run_coursecheck, and the sound
// file's status 0 has to give way to 2.
TEST(Coursecheck, ReportThatCannotBeWrittenIsAnError)
{
    ScratchDirectory scratch;
    make_files();
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    const CheckRun run = run_check({"one.dat"}, full);
    std::fclose(full);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "coursecheck: the report could not be written\n");
}

// A name with a terminal control sequence, a byte that is no UTF-8, a quote
// and a backslash.
const std::string ODD_NAME = "odd \x1b]0;x\a \xff \"q\" \\.dat";

// ESC, BEL and the byte 0xFF come out as hex escapes, while the quotes and the backslash stay as
// they are: the human report escapes for a terminal, not for JSON.
TEST(Coursecheck, OddNameIsEscapedForTheTerminal)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(ODD_NAME, course_bytes({sound_hole()}));
    const CheckRun run = run_check({ODD_NAME});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "odd \\x1B]0;x\\x07 \\xFF \"q\" \\.dat: sound, 1 hole\n");
}

// Reads the document with Python's JSON parser, checks that every object
// has exactly the members of its kind, and prints what it holds.
const char* const JSON_READER = R"(
import json, sys
doc = json.loads(sys.stdin.buffer.read().decode('utf-8'))
def members(value, names):
    assert sorted(value) == sorted(names), sorted(value)
def fault(value):
    members(value, ['kind', 'message', 'cells'])
    for cell in value['cells']:
        members(cell, ['x', 'y', 'code'])
    return value['kind']
members(doc, ['files', 'sound', 'exit_status'])
for f in doc['files']:
    members(f, ['name', 'name_hex', 'status', 'error', 'size_bytes', 'hole_count', 'holes', 'faults'])
    assert len(f['holes']) == f['hole_count']
    for number, hole in enumerate(f['holes'], 1):
        members(hole, ['hole', 'par', 'sound', 'faults'])
        assert hole['hole'] == number and hole['sound'] == (not hole['faults'])
    broken = [(h['hole'], [fault(x) for x in h['faults']]) for h in f['holes'] if h['faults']]
    print(ascii(f['name']), f['name_hex'], f['status'], f['error'], f['size_bytes'], f['hole_count'],
          broken, [fault(x) for x in f['faults']])
print(doc['sound'], doc['exit_status'])
)";

// Runs JSON_READER over the document and returns what it prints. A failed assertion in the script
// gives a status other than 0, and its traceback becomes the message of the failed expectation.
std::string read_json(const std::string& document)
{
    testing::ProcessRequest request;
    // env looks python3 up on the PATH, so its place need not be known here.
    request.program = "/usr/bin/env";
    request.arguments = {"python3", "-c", JSON_READER};
    request.input = document;
    const testing::ProcessResult result = testing::run_process(request);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    return result.output;
}

// The shell reports a command it cannot find with a status other than 0, so a missing interpreter
// and a broken one both give false.
bool have_python3()
{
    return std::system("python3 -c '' >/dev/null 2>&1") == 0;
}

TEST(Coursecheck, JsonDocumentReadsBack)
{
    TARVELL_SKIP_OR_FAIL_WITHOUT(have_python3(), "python3");
    ScratchDirectory scratch;
    make_files();
    ScratchDirectory::write_file(ODD_NAME, course_bytes({sound_hole()}));
    HoleMap two_faults = hole_without_cup();
    // Adds a second tee to a hole already without a cup. The kinds must then come in the order of
    // FaultKind, tees before cups.
    two_faults.terrain[0][0] = TERRAIN_TEE;
    ScratchDirectory::write_file("two.dat", course_bytes({two_faults}));
    const CheckRun run =
        run_check({"--json", ODD_NAME, "broken.dat", "two.dat", "cut.dat", "empty.dat", "missing.dat"});
    // missing.dat alone raises the status to 2; the faulty files would leave it at 1.
    EXPECT_EQ(run.status, 2);
    // With --json even a file that cannot be read is told of in the document, so the error stream
    // stays empty.
    EXPECT_EQ(run.err, "");
    // The sizes follow from 602 bytes a record: three holes make 1806, and cut.dat has 602 + 98 =
    // 700 with one hole counted. In the odd name the byte 0xFF reads as the replacement character,
    // but the hex still holds ff. A file that never opened has no size, hence None, and makes the
    // whole document unsound.
    EXPECT_EQ(
        read_json(run.out),
        "'odd \\x1b]0;x\\x07 \\ufffd \"q\" \\\\.dat' 6f6464201b5d303b780720ff20227122205c2e646174 sound None 602 1 "
        "[] []\n"
        "'broken.dat' 62726f6b656e2e646174 faulty None 1806 3 [(2, ['cups'])] []\n"
        "'two.dat' 74776f2e646174 faulty None 602 1 [(1, ['tees', 'cups'])] []\n"
        "'cut.dat' 6375742e646174 faulty None 700 1 [] ['cut-off']\n"
        "'empty.dat' 656d7074792e646174 faulty None 0 0 [] ['no-holes']\n"
        "'missing.dat' 6d697373696e672e646174 unreadable No such file or directory None 0 [] []\n"
        "False 2\n");
}

// The document has to stay well-formed when no file in it ever reached begin_file.
TEST(Coursecheck, JsonOfNoReadableFile)
{
    TARVELL_SKIP_OR_FAIL_WITHOUT(have_python3(), "python3");
    ScratchDirectory scratch;
    const CheckRun run = run_check({"--json", "missing.dat"});
    EXPECT_EQ(read_json(run.out),
              "'missing.dat' 6d697373696e672e646174 unreadable No such file or directory None 0 [] []\nFalse 2\n");
}

// A generator whose seed is the test's, not the clock's, so that every
// run makes another course.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint16_t seed) : seed_(seed) {}
    // Drops the seed it is handed and starts from seed_ instead. The constructor only stores
    // seed_, so the chosen sequence begins with this call, and a second call would start it over.
    void seed(std::uint16_t) override { random_.seed(seed_); }
    std::int16_t next() override { return random_.next(); }

private:
    LcgRandom random_;
    std::uint16_t seed_;
};

TEST(Coursecheck, CoursesOfCoursegensRunAreSound)
{
    ScratchDirectory scratch;
    // Host, files and generator are built anew each round, so no typed text or generator state
    // carries over to the next seed.
    for (std::uint16_t seed = 1; seed <= 60; ++seed) {
        TestHost host;
        HostFileSystem files;
        // The product is worked out as int and cut to 16 bits: seed 59 gives 64487, and seed 60
        // gives 65580, which wraps to 44. The factor is odd, so no two rounds share a seed.
        SeededRandom random(static_cast<std::uint16_t>(seed * 1093));
        // Clears the course of the round before, so that the check cannot pass on an old file. In
        // the first round there is none, and the failed removal does not matter.
        std::remove("made.dat");
        // The typed answers: a first key of 1 leads to 18 holes and 2 to 9, as the expected
        // reports below show, so odd and even seeds cover both lengths. The name follows, ended by
        // a carriage return.
        host.queue_text(seed % 2 ? "1made.dat\r" : "2made.dat\r");
        Machine machine(host, files, ConsoleKind::TEXT);
        ASSERT_EQ(run_program(machine, [&] { return run_coursegen(machine, random); }), COURSEGEN_DONE);
        const CheckRun run = run_check({"made.dat"});
        // Stops at the first course with a fault and prints its seed and report, which is enough
        // to make that course again.
        ASSERT_EQ(run.status, 0) << "seed " << seed << ":\n" << run.out;
        EXPECT_EQ(run.out, seed % 2 ? "made.dat: sound, 18 holes\n" : "made.dat: sound, 9 holes\n");
    }
}

} // namespace
} // namespace tarvell
