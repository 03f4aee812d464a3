// The Debian packages that cpack -G DEB makes from this build: their files,
// their relations, and lintian --pedantic on both, which must report no
// error and no warning. Runs where dpkg-deb and lintian are (fails where
// CI=true).

#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;
using testing::ScratchDirectory;

// Makes the packages afresh in a scratch folder and inspects them through what the packaging tools
// print. One helper runs a tool and captures its result, and a second builds on it to read a
// single control field. The one test then goes in order: make the package, list its contents,
// compare its fields, run lintian. Assertions stop the test early where later checks would have
// nothing to look at.
ProcessResult run(const std::string& program, std::vector<std::string> arguments)
{
    ProcessRequest request;
    request.program = program;
    request.arguments = std::move(arguments);
    // Four minutes; the one limit serves short dpkg-deb queries as well as whole cpack and lintian
    // runs.
    request.timeout_ms = 240000;
    return testing::run_process(request);
}

// The value comes back as dpkg-deb prints it, with its closing newline, so exact comparisons must
// end in a newline while substring searches need not. A failed query marks the test as failed but
// does not stop it.
std::string field(const std::string& package, const char* name)
{
    const ProcessResult result = run(TARVELL_DPKG_DEB, {"-f", package, name});
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    return result.output;
}

TEST(DebianPackage, HoldsTheProgramsAndNeedsTheirLibrariesOnly)
{
    // Asked before cpack starts, so that no package is made where it could not be read.
    TARVELL_SKIP_OR_FAIL_UNLESS(std::ifstream(TARVELL_DPKG_DEB).good(), testing::tools_required(),
                                "dpkg-deb is not installed", "CI=true: dpkg-dev is in packages.txt");
    ScratchDirectory scratch;
    const ProcessResult made =
        run(TARVELL_CPACK,
            {"-G", "DEB", "--config", std::string(TARVELL_BUILD_ROOT) + "/CPackConfig.cmake", "-B", scratch.path()});
    ASSERT_EQ(made.exit_status, 0) << made.output << made.errors;
    // The macros are string literals that the compiler joins with their neighbours. The name must
    // match the one cpack gives the file: package, version and architecture with underscores
    // between them.
    const std::string package = scratch.path() + "/tarvell_" TARVELL_VERSION "_" TARVELL_ARCHITECTURE ".deb";
    ASSERT_TRUE(ScratchDirectory::exists(package)) << made.output;

    const ProcessResult contents = run(TARVELL_DPKG_DEB, {"-c", package});
    ASSERT_EQ(contents.exit_status, 0) << contents.errors;
    std::vector<std::string> files = {"./usr/share/tarvell/vendrall.cg2",
                                      "./usr/share/applications/tarvell-vendrall.desktop",
                                      "./usr/share/metainfo/org.example.tarvell.vendrall.metainfo.xml",
                                      "./usr/share/icons/hicolor/scalable/apps/tarvell-vendrall.svg",
                                      "./usr/share/doc/tarvell/copyright",
                                      "./usr/share/doc/tarvell/changelog.gz"};
    // Each program brings its manual page, so a program added here needs both installed. The list
    // grows from 6 entries to 18 with these six programs, and to 25 with the seven icon sizes
    // below.
    for (const char* program : {"vendrall", "courseutil", "coursegen", "perlomat", "courseview", "coursecheck"}) {
        files.push_back(std::string("./usr/bin/") + program);
        files.push_back(std::string("./usr/share/man/man1/") + program + ".1.gz");
    }
    for (const char* size : {"16", "24", "32", "48", "64", "128", "256"})
        files.push_back(std::string("./usr/share/icons/hicolor/") + size + "x" + size + "/apps/tarvell-vendrall.png");
    // The space before and the newline after make the whole path match: an entry
    // ./usr/bin/vendrall is not satisfied by a longer name that only begins the same way.
    for (const std::string& file : files)
        EXPECT_NE(contents.output.find(" " + file + "\n"), std::string::npos) << file << "\n" << contents.output;
    // Both searches for absent names would also succeed on an empty listing; the files found above
    // show that there was one to search.
    EXPECT_EQ(contents.output.find("tarvell-window.so"), std::string::npos) << "the module has its own package";
    EXPECT_EQ(contents.output.find("_test"), std::string::npos) << "no test program is installed";

    EXPECT_EQ(field(package, "Package"), "tarvell\n");
    EXPECT_EQ(field(package, "Version"), TARVELL_VERSION "\n");
    // Only the library names are looked for, so the version bounds beside them may change freely.
    const std::string depends = field(package, "Depends");
    for (const char* library : {"libc6", "libstdc++6", "zlib1g"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    EXPECT_EQ(depends.find("libpng"), std::string::npos) << "the pictures are written on zlib: " << depends;
    EXPECT_EQ(depends.find("libsdl2"), std::string::npos) << "the programs run without SDL2: " << depends;

    EXPECT_EQ(field(package, "Section"), "editors\n");

#if TARVELL_HAS_WINDOW_HOST
    EXPECT_EQ(field(package, "Recommends"), "tarvell-window (= " TARVELL_VERSION ")\n");
    // Declared only where the window host is built; the lintian step below uses it under the same
    // condition.
    const std::string module = scratch.path() + "/tarvell-window_" TARVELL_VERSION "_" TARVELL_ARCHITECTURE ".deb";
    const ProcessResult module_contents = run(TARVELL_DPKG_DEB, {"-c", module});
    ASSERT_EQ(module_contents.exit_status, 0) << module_contents.errors;
    // The match begins at /tarvell/, which leaves the library folder in front of it open.
    EXPECT_NE(module_contents.output.find("/tarvell/tarvell-window.so\n"), std::string::npos) << module_contents.output;
    EXPECT_NE(module_contents.output.find(" ./usr/share/doc/tarvell-window/copyright\n"), std::string::npos);
    const std::string module_depends = field(module, "Depends");
    EXPECT_NE(module_depends.find("libsdl2-2.0-0"), std::string::npos) << module_depends;
    EXPECT_NE(module_depends.find("tarvell (= " TARVELL_VERSION ")"), std::string::npos) << module_depends;
    EXPECT_NE(field(module, "Description"), field(package, "Description"));
#else
    // No such field: dpkg-deb prints an empty line for it.
    const std::string recommends = field(package, "Recommends");
    // Finding no character other than a newline accepts both an empty answer and an empty line.
    EXPECT_EQ(recommends.find_first_not_of('\n'), std::string::npos) << recommends;
#endif

    // lintian --pedantic: no error and no warning. One informational tag
    // stays: binary-has-unneeded-section (.comment, the compiler's version
    // string, which CPack's strip keeps and dh_strip would remove).
    TARVELL_SKIP_OR_FAIL_UNLESS(std::ifstream(TARVELL_LINTIAN).good(), testing::tools_required(),
                                "lintian is not installed", "CI=true: lintian is in packages.txt");
    // With --fail-on the exit status itself tells of errors and warnings.
    std::vector<std::string> lintian_arguments = {"--pedantic", "--fail-on", "error,warning", package};
#if TARVELL_HAS_WINDOW_HOST
    lintian_arguments.push_back(module);
#endif
    const ProcessResult lintian = run(TARVELL_LINTIAN, lintian_arguments);
    EXPECT_EQ(lintian.exit_status, 0) << lintian.output << lintian.errors;
    std::size_t line = 0;
    // Walks the output line by line so that a failure names the very tag. A last line without a
    // newline ends at the size: for "W: a\nx", 6 characters, the tags are 0 to 4 and 5 to 6, then
    // line becomes 7 and the loop stops.
    while (line < lintian.output.size()) {
        const std::size_t end = std::min(lintian.output.find('\n', line), lintian.output.size());
        const std::string tag = lintian.output.substr(line, end - line);
        EXPECT_FALSE(tag.starts_with("E: ") || tag.starts_with("W: ")) << tag;
        line = end + 1;
    }
}

} // namespace
} // namespace tarvell
