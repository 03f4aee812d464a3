/*
 * Forks, runs the given function in the child and tells the parent how the child ended.
 */
#include "platform/testing/child_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

namespace tarvell::testing {

ChildEnd run_in_child(const std::function<int()>& body)
{
    ChildEnd end;
    const pid_t child = ::fork();
    // When no child could be made, the defaults go back: not killed, status -1.
    if (child < 0)
        return end;
    if (child == 0) {
        int status = 100;
        try {
            status = body();
        } catch (...) {
            status = 101;
        }
        // No exit handlers of the test runner run in the child.
        ::_exit(status & 0xFF);
    }
    int how = 0;
    // Waits again when a signal interrupts the call.
    while (::waitpid(child, &how, 0) < 0) {
    }
    if (WIFSIGNALED(how)) {
        end.killed = true;
        end.status = WTERMSIG(how);
    } else {
        end.status = WEXITSTATUS(how);
    }
    return end;
}

} // namespace tarvell::testing
