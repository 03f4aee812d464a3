#pragma once
// Runs a piece of a test in a child process of its own, so that the child
// can be killed in the middle of a write (see ScriptedFileCalls::kill_at)
// and the parent can look at what it left on disk.

#include <functional>

namespace tarvell::testing {

struct ChildEnd {
    bool killed = false; // ended by a signal
    int status = -1;     // the exit status, or the signal
};

// Runs body in a forked child, which exits with body's result.
ChildEnd run_in_child(const std::function<int()>& body);

} // namespace tarvell::testing
