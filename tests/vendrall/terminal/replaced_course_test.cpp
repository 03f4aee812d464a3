// The built vendrall on a pseudo-terminal, its course replaced under it: once
// the editor has shown its first screen (the course is loaded), another
// file is renamed over the course's name, as a Connect does, and the keys
// of a hole and its save are typed. The save must say so and ask for a
// name, and leave both the replacing file and the old one untouched.

#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ScratchDirectory;

const std::string BUILD_ROOT = TARVELL_BUILD_ROOT;

// A course of holes, every cell of hole k the terrain and slope given.
std::vector<std::uint8_t> course_of(std::initializer_list<std::uint8_t> fills)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint8_t fill : fills) {
        std::vector<std::uint8_t> record(602, fill);
        record[0] = 0xFF;
        record[1] = 4;
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// Reads what the editor wrote until done() or the time is up; false when
// the editor's side closed first.
template <typename Done>
bool read_until(int master, std::string& written, Done done, std::chrono::seconds limit)
{
    const auto give_up = Clock::now() + limit;
    while (!done() && Clock::now() < give_up) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 20) > 0) {
            char buffer[8192];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0 && errno != EINTR && errno != EAGAIN)
                return false;
            if (got > 0)
                written.append(buffer, static_cast<std::size_t>(got));
        }
    }
    return done();
}

TEST(ReplacedCourse, BuiltEditorSaysSoAndSavesUnderTheNameTyped)
{
    ScratchDirectory scratch;
    const std::string vendrall = BUILD_ROOT + "/bin/vendrall";
    const std::string pictures = BUILD_ROOT + "/data/vendrall.cg2";
    TARVELL_SKIP_OR_FAIL_WITHOUT(fs::exists(vendrall) && fs::exists(pictures), "the built vendrall and vendrall.cg2");
    fs::copy_file(pictures, "vendrall.cg2");
    const std::vector<std::uint8_t> course = course_of({2, 2});
    const std::vector<std::uint8_t> joined = course_of({1, 1, 1});
    ScratchDirectory::write_file("c.dat", course);

    winsize size{};
    size.ws_col = 330;
    size.ws_row = 55;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("TARVELL_DISPLAY", "terminal", 1);
        ::setenv("TARVELL_TERMINAL_GRAPHICS", "braille", 1);
        ::execl(vendrall.c_str(), vendrall.c_str(), "c.dat", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string written;
    // The editor draws only after it has loaded the course: braille on the
    // terminal means the course is loaded.
    const bool shown = read_until(
        master, written, [&] { return written.find("\xe2\xa0") != std::string::npos; }, std::chrono::seconds(20));
    EXPECT_TRUE(shown) << "the editor showed no screen";

    ScratchDirectory::write_file("joined.tmp", joined);
    ASSERT_EQ(std::rename("c.dat", "c.bak"), 0);
    ASSERT_EQ(std::rename("joined.tmp", "c.dat"), 0);
    // A tee at (0, 0), a green at (2, 2) and its cup, Enter; a key for the
    // notice, the new name, and a key for "Saved.".
    const std::string keys = "a\x1b[C\x1b[C\x1b[B\x1b[Bg e\r mine.dat\r ";
    ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    read_until(
        master, written, [] { return ScratchDirectory::exists("mine.dat"); }, std::chrono::seconds(20));
    read_until(
        master, written, [] { return false; }, std::chrono::seconds(1));
    ::kill(pid, SIGTERM);
    read_until(
        master, written, [] { return false; }, std::chrono::seconds(2));
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);

    EXPECT_EQ(ScratchDirectory::read_file("c.dat"), joined) << "the replacing file is untouched";
    EXPECT_EQ(ScratchDirectory::read_file("c.bak"), course) << "the course's old file is untouched";
    ASSERT_TRUE(ScratchDirectory::exists("mine.dat"));
    const std::vector<std::uint8_t> saved = ScratchDirectory::read_file("mine.dat");
    ASSERT_EQ(saved.size(), 602u);
    EXPECT_EQ(saved[2], 0) << "the tee at (0, 0)";
    EXPECT_EQ(saved[2 + 2 * 30 + 2], 6) << "the green's centre at (2, 2)";
    EXPECT_EQ(saved[302 + 2 * 30 + 2], 4) << "the cup at (2, 2)";
}

} // namespace
} // namespace tarvell
