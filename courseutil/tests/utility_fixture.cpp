/*
 * Feeds a key script to the in-memory host and runs the program on a machine that lives as long as
 * the test. Later runs in one test therefore go on with the same machine and state. Screens are
 * kept only from the call of keep_screens on.
 */
#include "courseutil/tests/utility_fixture.hpp"

#include "platform/headless/key_script.hpp"

namespace tarvell::courseutil_testing {

Machine& CourseUtilityTest::machine()
{
    // Built on first use, so a test must set console_kind before anything calls machine(); a later
    // change has no effect.
    if (!machine_)
        machine_.emplace(host, files, console_kind);
    return *machine_;
}

void CourseUtilityTest::queue_keys(std::string_view script)
{
    std::vector<KeyScriptAction> actions;
    std::string error;
    if (!parse_key_script(script, actions, error)) {
        ADD_FAILURE() << error;
        return;
    }
    for (const KeyScriptAction& action : actions) {
        if (action.kind == KeyScriptAction::Kind::KEY)
            host.queue_key(action.key.code, action.key.shift_state);
        else if (action.kind == KeyScriptAction::Kind::MOUSE)
            host.queue_mouse(action.mouse.x, action.mouse.y, action.mouse.buttons);
    }
}

int CourseUtilityTest::run(std::string_view script)
{
    queue_keys(script);
    Machine& m = machine();
    return run_program(m, [&] { return run_courseutil(m, *state); });
}

void CourseUtilityTest::keep_screens()
{
    host.on_key_wait = [this](Machine& m) { screens.push_back(m.video()); };
}

const FrameBuffer& CourseUtilityTest::last_screen()
{
    return screens.empty() ? machine().video() : screens.back();
}

} // namespace tarvell::courseutil_testing
