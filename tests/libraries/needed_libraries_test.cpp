// The shared libraries the built programs ask the dynamic loader for (the
// NEEDED entries that readelf -d shows): no program needs SDL2, which only
// the window host module links; no program needs libpng (the pictures are
// written on zlib), and the console programs need no zlib either, so each
// starts with what it uses, and where SDL2 is missing.

#include "platform/testing/process_runner.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;

// The NEEDED entries of a built file; fails the test when readelf cannot
// read it.
std::vector<std::string> needed_libraries(const std::string& file)
{
    ProcessRequest request;
    request.program = "/usr/bin/env";
    request.arguments = {"readelf", "-d", file};
    const ProcessResult result = testing::run_process(request);
    EXPECT_EQ(result.exit_status, 0) << "readelf (binutils) -d " << file << ": " << result.errors;
    std::vector<std::string> needed;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t open = line.find("(NEEDED)");
        const std::size_t name = line.find('[', open);
        if (open != std::string::npos && name != std::string::npos)
            needed.push_back(line.substr(name + 1, line.find(']', name) - name - 1));
    }
    return needed;
}

bool needs(const std::vector<std::string>& needed, const std::string& library)
{
    for (const std::string& name : needed)
        if (name.rfind(library, 0) == 0)
            return true;
    return false;
}

struct ProgramCase {
    const char* name;
    bool png; // writes PNG images: the headless and terminal hosts, courseview
};

void PrintTo(const ProgramCase& c, std::ostream* out)
{
    *out << c.name;
}

class NeededLibraries : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(NeededLibraries, NoSdlNoLibpngAndZlibOnlyForThePicturePrograms)
{
    const std::string program = testing::built_program(std::string("bin/") + GetParam().name);
    const std::vector<std::string> needed = needed_libraries(program);
    ASSERT_TRUE(needs(needed, "libc.so")) << "no NEEDED entries read";
    EXPECT_FALSE(needs(needed, "libSDL2")) << ::testing::PrintToString(needed);
    EXPECT_FALSE(needs(needed, "libpng")) << ::testing::PrintToString(needed);
    EXPECT_EQ(needs(needed, "libz."), GetParam().png) << ::testing::PrintToString(needed);
}

INSTANTIATE_TEST_SUITE_P(Programs, NeededLibraries,
                         ::testing::Values(ProgramCase{"vendrall", true}, ProgramCase{"courseutil", true},
                                           ProgramCase{"coursegen", false}, ProgramCase{"perlomat", false},
                                           ProgramCase{"courseview", true}),
                         [](const ::testing::TestParamInfo<ProgramCase>& test) {
                             return std::string(test.param.name);
                         });

#if TARVELL_WINDOW_HOST_BUILT
// SDL2 is the module's, and the module shows nothing else: the platform
// code linked into it stays its own.
TEST(WindowModuleLibraries, NeedsSdlAndExportsItsTwoEntryPointsOnly)
{
    const std::string module = testing::built_program("bin/tarvell-window.so");
    EXPECT_TRUE(needs(needed_libraries(module), "libSDL2")) << module;
    ProcessRequest request;
    request.program = "/usr/bin/env";
    request.arguments = {"nm", "--dynamic", "--defined-only", module};
    const ProcessResult result = testing::run_process(request);
    ASSERT_EQ(result.exit_status, 0) << result.errors;
    std::vector<std::string> exported;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        const std::string symbol = line.substr(line.rfind(' ') + 1);
        if (line.find(" T ") != std::string::npos || line.find(" W ") != std::string::npos ||
            line.find(" D ") != std::string::npos || line.find(" V ") != std::string::npos)
            if (symbol != "_edata" && symbol != "_init" && symbol != "_fini")
                exported.push_back(symbol);
    }
    EXPECT_EQ(exported, (std::vector<std::string>{"tarvell_open_window_host", "tarvell_window_module_interface"}));
}
#endif

} // namespace
} // namespace tarvell
