// The Debian packages that cpack -G DEB makes from this build: their files
// and their relations. Runs where dpkg-deb is (fails where CI=true).

#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace tarvell {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;
using testing::ScratchDirectory;

// Runs any program by the path given and waits for it. Both cpack and dpkg-deb go through here,
// and the exit status is not looked at, so the caller has to check it before it relies on the
// output.
ProcessResult run(const std::string& program, std::vector<std::string> arguments)
{
    ProcessRequest request;
    request.program = program;
    request.arguments = std::move(arguments);
    // That is four minutes, meant to cover packing the whole build; the short dpkg-deb calls share
    // the limit.
    request.timeout_ms = 240000;
    return testing::run_process(request);
}

// Reads one control field of a package with dpkg-deb -f. The text comes back with its line end, so
// an exact comparison needs the "\n" too. The check is an EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value.
std::string field(const std::string& package, const char* name)
{
    const ProcessResult result = run(TARVELL_DPKG_DEB, {"-f", package, name});
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    return result.output;
}

TEST(DebianPackage, HoldsTheProgramsAndNeedsTheirLibrariesOnly)
{
    TARVELL_SKIP_OR_FAIL_UNLESS(std::ifstream(TARVELL_DPKG_DEB).good(), testing::tools_required(),
                                "dpkg-deb is not installed", "CI=true: dpkg-dev is in packages.txt");
    ScratchDirectory scratch;
    // The -B option makes cpack write its packages into the scratch directory, so the build tree
    // gets no package files and the name below can only be found if this run made it.
    const ProcessResult made =
        run(TARVELL_CPACK,
            {"-G", "DEB", "--config", std::string(TARVELL_BUILD_ROOT) + "/CPackConfig.cmake", "-B", scratch.path()});
    ASSERT_EQ(made.exit_status, 0) << made.output << made.errors;
    const std::string package = scratch.path() + "/tarvell_" TARVELL_VERSION "_" TARVELL_ARCHITECTURE ".deb";
    ASSERT_TRUE(ScratchDirectory::exists(package)) << made.output;

    const ProcessResult contents = run(TARVELL_DPKG_DEB, {"-c", package});
    ASSERT_EQ(contents.exit_status, 0) << contents.errors;
    // In the listing the path ends the line, and the "\n" added to each name makes the match end
    // there: "man1/vendrall.1" is not satisfied by "man1/vendrall.1.gz".
    for (const char* file : {"./usr/bin/vendrall", "./usr/bin/courseutil", "./usr/bin/coursegen", "./usr/bin/perlomat",
                             "./usr/share/tarvell/vendrall.cg2", "./usr/share/man/man1/vendrall.1",
                             "./usr/share/man/man1/courseutil.1", "./usr/share/man/man1/coursegen.1",
                             "./usr/share/man/man1/perlomat.1", "./usr/share/applications/tarvell-vendrall.desktop",
                             "./usr/share/icons/hicolor/64x64/apps/tarvell-vendrall.png"})
        EXPECT_NE(contents.output.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << contents.output;
    // These two searches carry no folder and no line end, so a match anywhere in the listing fails
    // the test.
    EXPECT_EQ(contents.output.find("tarvell-window.so"), std::string::npos) << "the module has its own package";
    EXPECT_EQ(contents.output.find("_test"), std::string::npos) << "no test program is installed";

    EXPECT_EQ(field(package, "Package"), "tarvell\n");
    EXPECT_EQ(field(package, "Version"), TARVELL_VERSION "\n");
    const std::string depends = field(package, "Depends");
    // Only the package name is searched for, so version bounds after it do not matter, and a
    // longer name such as libpng16-16t64 matches as well.
    for (const char* library : {"libc6", "libstdc++6", "libpng16-16"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    EXPECT_EQ(depends.find("libsdl2"), std::string::npos) << "the programs run without SDL2: " << depends;

#if TARVELL_HAS_WINDOW_HOST
    EXPECT_EQ(field(package, "Recommends"), "tarvell-window (= " TARVELL_VERSION ")\n");
    // The same cpack run makes this second package. If it is absent, dpkg-deb fails and the ASSERT
    // on its exit status ends the test.
    const std::string module = scratch.path() + "/tarvell-window_" TARVELL_VERSION "_" TARVELL_ARCHITECTURE ".deb";
    const ProcessResult module_contents = run(TARVELL_DPKG_DEB, {"-c", module});
    ASSERT_EQ(module_contents.exit_status, 0) << module_contents.errors;
    // The search starts at "/tarvell/" because the library directory above it can differ between
    // architectures.
    EXPECT_NE(module_contents.output.find("/tarvell/tarvell-window.so\n"), std::string::npos) << module_contents.output;
    const std::string module_depends = field(module, "Depends");
    EXPECT_NE(module_depends.find("libsdl2-2.0-0"), std::string::npos) << module_depends;
    EXPECT_NE(module_depends.find("tarvell (= " TARVELL_VERSION ")"), std::string::npos) << module_depends;
#else
    // No such field: dpkg-deb prints an empty line for it.
    const std::string recommends = field(package, "Recommends");
    EXPECT_EQ(recommends.find_first_not_of('\n'), std::string::npos) << recommends;
#endif
}

} // namespace
} // namespace tarvell
