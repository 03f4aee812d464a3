#pragma once
// A whole courseutil run in-process: a scratch directory that is the
// current directory, the in-memory host fed from a key script, the host's
// files behind a FaultyFileSystem, and the program's state to look at
// afterwards. Screens can be kept at every key wait.

#include "courseutil/tests/course_files.hpp"
#include "courseutil/courseutil.hpp"
#include "platform/testing/faulty_file_system.hpp"
#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "courseutil/tests/screen_reading.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvell::courseutil_testing {

class CourseUtilityTest : public ::testing::Test {
protected:
    // Console text goes to the screen (GRAPHICS, as in the program) or to
    // host.output (TEXT), where the tests read its exact bytes.
    ConsoleKind console_kind = ConsoleKind::GRAPHICS;

    Machine& machine();
    // Queues the keys and mouse events of a key script (the headless
    // host's language).
    void queue_keys(std::string_view script);
    // Runs the program with these keys; returns its exit status.
    int run(std::string_view script);
    // Keeps the screen at every key wait from now on, in screens.
    void keep_screens();
    // The screen at the last key wait, or the screen now.
    const FrameBuffer& last_screen();

    testing::ScratchDirectory scratch;
    TestHost host;
    HostFileSystem host_files;
    FaultyFileSystem files{host_files};
    std::unique_ptr<Courseutil> state = std::make_unique<Courseutil>();
    std::vector<FrameBuffer> screens;

private:
    std::optional<Machine> machine_;
};

} // namespace tarvell::courseutil_testing
