// The graphics programs and the window host module (tarvell-window.so).
// Copied into a folder of their own, without the module, vendrall and
// courseutil start and run on the headless host and in a terminal, and
// when a window is asked for they say which file could not be loaded and
// why, with exit status 1; so they do when the module beside them is
// broken, needs a library that is missing, or was built for other
// programs. Installed, a program finds the module where it was installed,
// also after the installed tree has moved.

#include "course/hole_record.hpp"
#include "platform/text/escaped_text.hpp"
#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/screen_pixels.hpp"

#if TARVELL_WINDOW_HOST_BUILT
#include "platform/window/window_module_interface.hpp"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarvell {
namespace {

namespace fs = std::filesystem;
using testing::ProcessRequest;
using testing::ProcessResult;
using testing::ScratchDirectory;

using Settings = std::vector<std::pair<std::string, std::string>>;

// A folder name that would start reverse video if it reached a terminal.
const std::string LONE_FOLDER = "lone\x1b[7m";

// The program copied alone, without the module, into folder (made here);
// the copy's path.
std::string lone_copy(const std::string& folder, const std::string& name)
{
    fs::create_directory(folder);
    fs::copy_file(testing::built_program("bin/" + name), folder + "/" + name);
    return folder + "/" + name;
}

// A run of program with settings, the others that would change the host
// chosen removed.
ProcessRequest run_of(const std::string& program, const Settings& settings)
{
    ProcessRequest request;
    request.program = program;
    request.environment = {{"TARVELL_DISPLAY", ""},           {"TARVELL_KEYS", ""}, {"TARVELL_KEYS_FILE", ""},
                           {"TARVELL_SCREENSHOT", ""},        {"DISPLAY", ""},      {"WAYLAND_DISPLAY", ""},
                           {"TARVELL_TERMINAL_GRAPHICS", ""}, {"TMUX", ""},         {"STY", ""}};
    request.environment.insert(request.environment.end(), settings.begin(), settings.end());
    return request;
}

// Whether text reaches a terminal as it is shown.
bool safe_for_a_terminal(const std::string& text)
{
    std::string lines = text;
    std::erase(lines, '\n');
    return escaped_text(lines) == lines;
}

// A graphics program and the keys that end it with status 0 after its
// first screen.
struct GraphicsProgram {
    const char* name;
    const char* script; // for the headless host
    const char* typed;  // typed into a terminal
};

void PrintTo(const GraphicsProgram& program, std::ostream* out)
{
    *out << program.name;
}

// A graphics program copied alone, run from the scratch directory, which
// holds the picture file and a course file.
class LoneProgram : public ::testing::TestWithParam<GraphicsProgram> {
protected:
    void SetUp() override
    {
        program_ = lone_copy(scratch_.path() + "/" + LONE_FOLDER, GetParam().name);
        fs::copy_file(testing::built_program("data/vendrall.cg2"), "vendrall.cg2");
        std::vector<std::uint8_t> hole(HOLE_RECORD_SIZE, 0);
        hole[0] = RECORD_MARKER;
        ScratchDirectory::write_file("TOUR.DAT", hole);
    }

    ScratchDirectory scratch_;
    std::string program_;
};

TEST_P(LoneProgram, RunsOnTheHeadlessHost)
{
    const ProcessResult result =
        testing::run_process(run_of(program_, {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", GetParam().script}}));
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    FrameBuffer first{};
    std::string error;
    ASSERT_TRUE(read_screen_png("first.png", first, error)) << error;
    EXPECT_GT(testing::lit_count(first), 0) << "the first screen is drawn";
}

// A display is named, so the window host is tried first; it cannot be
// loaded, and the program goes on to the terminal, saying in one line
// which package brings the window. Without a display it says nothing.
TEST_P(LoneProgram, RunsInTheTerminalWhenTheWindowCannotBeLoaded)
{
    const std::string folder = program_.substr(0, program_.rfind('/'));
    const std::string notice_start =
        std::string(GetParam().name) + ": no window: tarvell-window.so not found in " + escaped_text(folder) + " nor ";
    const std::string notice_end = "; the package tarvell-window brings it; showing the screen in the terminal\r\n";
    struct Case {
        const char* display;
        const char* wayland_display;
        bool told;
    };
    const Case cases[] = {{":64999", "", TARVELL_WINDOW_HOST_BUILT != 0},
                          {"", "wayland-64999", TARVELL_WINDOW_HOST_BUILT != 0},
                          {"", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("DISPLAY=") + c.display + " WAYLAND_DISPLAY=" + c.wayland_display);
        ProcessRequest request = run_of(program_, {{"DISPLAY", c.display},
                                                   {"WAYLAND_DISPLAY", c.wayland_display},
                                                   {"TERM", "xterm-256color"},
                                                   {"TARVELL_TERMINAL_GRAPHICS", "braille"}});
        request.use_terminal = true;
        request.input = GetParam().typed;
        // Past the time after which a lone Esc is taken as the Esc key.
        request.key_interval_ms = 150;
        request.timeout_ms = 10000;
        const ProcessResult result = testing::run_process(request);
        ASSERT_FALSE(result.timed_out) << result.output;
        EXPECT_EQ(result.exit_status, 0) << result.output;
        EXPECT_NE(result.output.find("\xe2\xa0"), std::string::npos) << "no braille on the terminal: " << result.output;
        // Before the terminal's screen is entered, so that it stays in view.
        const std::size_t at = result.output.find("no window:");
        if (!c.told) {
            EXPECT_EQ(at, std::string::npos) << result.output;
            continue;
        }
        ASSERT_EQ(result.output.rfind(notice_start, 0), 0u) << result.output;
        const std::size_t line_end = result.output.find('\n');
        ASSERT_NE(line_end, std::string::npos);
        EXPECT_EQ(result.output.substr(0, line_end + 1).ends_with(notice_end), true) << result.output;
        EXPECT_EQ(result.output.find("no window:", at + 1), std::string::npos) << "said once";
    }
}

// As started from the desktop's menu: a display, no terminal. The desktop
// is told which package brings the window: by notify-send, else by
// xmessage (here stand-ins that keep what they were given). A notify-send
// that fails (no notification service) leaves it to xmessage.
struct DesktopTools {
    const char* folder;
    bool failing_notify_send; // a notify-send that ends with status 1, beside xmessage
    const char* told;         // the stand-in that must have been given the notice
};

TEST_P(LoneProgram, WithNeitherTerminalNorModuleSaysWhyForEachHost)
{
    const DesktopTools cases[] = {{"notify-send-only", false, "notify-send"},
                                  {"xmessage-only", false, "xmessage"},
                                  {"notify-send-failing", true, "xmessage"}};
    for (const DesktopTools& c : cases) {
        const std::string tools = scratch_.path() + "/" + c.folder;
        const char* tool = c.told;
        fs::create_directory(tools);
        ScratchDirectory::write_text(
            tools + "/" + tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && /bin/mv \"$0.part\" \"$0.said\"\n");
        fs::permissions(tools + "/" + tool, fs::perms::owner_all);
        if (c.failing_notify_send) {
            ScratchDirectory::write_text(tools + "/notify-send", "#!/bin/sh\nexit 1\n");
            fs::permissions(tools + "/notify-send", fs::perms::owner_all);
        }
        const ProcessResult result = testing::run_process(run_of(program_, {{"DISPLAY", ":64999"}, {"PATH", tools}}));
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_status, 1);
#if TARVELL_WINDOW_HOST_BUILT
        const std::string window_reason =
            "cannot load the window host: " + escaped_text(program_.substr(0, program_.rfind('/'))) +
            "/tarvell-window.so: cannot open shared object file";
        // The program waits for the notice only a moment; under load the
        // stand-in may finish after it.
        const std::string said_file = tools + "/" + tool + ".said";
        for (int tries = 0; tries < 200 && !ScratchDirectory::exists(said_file); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::vector<std::uint8_t> said = ScratchDirectory::read_file(said_file);
        const std::string notice(said.begin(), said.end());
        EXPECT_NE(notice.find(std::string(GetParam().name) + " cannot open its window"), std::string::npos)
            << c.folder << ": " << notice;
        EXPECT_NE(notice.find("Install the package tarvell-window"), std::string::npos) << c.folder << ": " << notice;
#else
        const std::string window_reason = "this build has no window host";
#endif
        const std::string start = std::string(GetParam().name) + ": no screen to show on (window: " + window_reason;
        EXPECT_EQ(result.errors.rfind(start, 0), 0u) << result.errors;
        EXPECT_NE(result.errors.find("; terminal: standard input and output are not a terminal); set "
                                     "TARVELL_DISPLAY=headless"),
                  std::string::npos)
            << result.errors;
        EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
        EXPECT_TRUE(safe_for_a_terminal(result.errors)) << result.errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, LoneProgram,
                         ::testing::Values(GraphicsProgram{"vendrall", "{shot:first.png}{Esc}y", "\x1by"},
                                           GraphicsProgram{"courseutil", "{shot:first.png}{Esc}", "\x1b"}),
                         [](const ::testing::TestParamInfo<GraphicsProgram>& test) {
                             return std::string(test.param.name);
                         });

// What lies beside the program where the module should be, and what the
// program says when a window is asked for.
struct ModuleCase {
    const char* name;
    std::string module; // built file copied as tarvell-window.so, "" for none, "empty" for an empty file
    // What vendrall says after its name: @ stands for the module's path, %
    // for the folder where it would be installed, # for the programs'
    // interface.
    std::string said;
};

std::string with_places(std::string text, const std::string& module)
{
    const std::string installed_folder =
        (fs::path(module).parent_path() / TARVELL_WINDOW_MODULE_FROM_PROGRAMS).lexically_normal().string();
#if TARVELL_WINDOW_HOST_BUILT
    const std::string interface = WINDOW_MODULE_INTERFACE;
#else
    const std::string interface = "";
#endif
    const std::pair<char, std::string> places[] = {
        {'@', escaped_text(module)}, {'%', escaped_text(installed_folder)}, {'#', interface}};
    for (const auto& [mark, place] : places)
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + place.size()))
            text.replace(at, 1, place);
    return text;
}

void PrintTo(const ModuleCase& c, std::ostream* out)
{
    *out << c.name;
}

class WindowAskedFor : public ::testing::TestWithParam<ModuleCase> {
protected:
    ScratchDirectory scratch_;
};

TEST_P(WindowAskedFor, SaysWhichFileCouldNotBeLoadedAndWhy)
{
    const ModuleCase& c = GetParam();
    const std::string folder = scratch_.path() + "/" + LONE_FOLDER;
    const std::string program = lone_copy(folder, "vendrall");
    const std::string module = folder + "/tarvell-window.so";
    if (c.module == "empty")
        ScratchDirectory::write_text(module, "");
    else if (!c.module.empty())
        fs::copy_file(c.module, module);

    const ProcessResult result =
        // No notify-send on the PATH: the desktop's own is not bothered.
        testing::run_process(
            run_of(program, {{"TARVELL_DISPLAY", "window"}, {"DISPLAY", ":64999"}, {"PATH", scratch_.path()}}));
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.errors, "vendrall: " + with_places(c.said, module) + "\n");
    EXPECT_TRUE(safe_for_a_terminal(result.errors)) << result.errors;
}

#if TARVELL_WINDOW_HOST_BUILT
INSTANTIATE_TEST_SUITE_P(
    Modules, WindowAskedFor,
    ::testing::Values(
        ModuleCase{"missing", "",
                   "cannot load the window host: @: cannot open shared object file: No such file or directory (nor "
                   "is it in %); the package tarvell-window brings it"},
        ModuleCase{"empty", "empty", "cannot load the window host @: @: file too short"},
        ModuleCase{"library_missing", TARVELL_STAND_IN_NEEDS_MISSING,
                   "cannot load the window host @: libtarvell_missing_library.so: cannot open shared object file: "
                   "No such file or directory"},
        ModuleCase{"no_entry_points", TARVELL_STAND_IN_WITHOUT_ENTRY_POINTS,
                   "cannot load the window host @: @: undefined symbol: tarvell_window_module_interface"},
        ModuleCase{"other_interface", TARVELL_STAND_IN_OTHER_INTERFACE,
                   "cannot load the window host @: it was built for other programs (interface 0123456789abcdef, "
                   "not #)"}),
    [](const ::testing::TestParamInfo<ModuleCase>& test) { return std::string(test.param.name); });

// Installed with cmake --install, vendrall loads the module from where it
// was installed: asked for a window without a display, it gives the window
// host's own answer, which only the module can give.
TEST(InstalledPrograms, FindTheModuleWhereItIsInstalledAlsoAfterTheTreeMoved)
{
    ScratchDirectory scratch;
    ProcessRequest install;
    install.program = TARVELL_CMAKE_COMMAND;
    install.arguments = {"--install", TARVELL_BUILD_ROOT, "--prefix", scratch.path() + "/installed"};
    const ProcessResult installed = testing::run_process(install);
    ASSERT_EQ(installed.exit_status, 0) << installed.output << installed.errors;
    for (const char* file : {"bin/vendrall", "bin/courseutil", "bin/coursegen", "bin/perlomat",
                             TARVELL_INSTALLED_MODULE, "share/tarvell/vendrall.cg2"})
        EXPECT_TRUE(ScratchDirectory::exists("installed/" + std::string(file))) << file;
    const auto expect_module_found = [&](const std::string& tree) {
        const std::string program = scratch.path() + "/" + tree + "/bin/vendrall";
        const ProcessResult result = testing::run_process(run_of(program, {{"TARVELL_DISPLAY", "window"}}));
        EXPECT_EQ(result.exit_status, 1) << tree;
        EXPECT_EQ(result.errors, "vendrall: DISPLAY is not set\n") << tree;
    };
    expect_module_found("installed");
    fs::rename("installed", "moved");
    expect_module_found("moved");
}
#else
INSTANTIATE_TEST_SUITE_P(Modules, WindowAskedFor,
                         ::testing::Values(ModuleCase{
                             "no_window_host", "",
                             "this build has no window host (it was configured with TARVELL_WINDOW_HOST=OFF)"}),
                         [](const ::testing::TestParamInfo<ModuleCase>& test) { return std::string(test.param.name); });
#endif

} // namespace
} // namespace tarvell
