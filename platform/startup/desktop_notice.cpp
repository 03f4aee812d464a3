#include "platform/startup/desktop_notice.hpp"

#include "platform/startup/environment.hpp"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tarvell {

namespace {

// How long the notice's program may take before the program ends without
// waiting for it further (it is left to finish on its own).
constexpr auto NOTIFY_WAIT = std::chrono::seconds(2);

// Starts the program of arguments with nothing to read and its words
// going nowhere, and waits for it a moment; false when it cannot start or
// ends in failure within that moment (notify-send on a desktop without a
// notification service ends with status 1), true when it succeeded or is
// still showing its notice.
bool run_briefly(const char* const* arguments)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, arguments[0], &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + NOTIFY_WAIT;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // Its status lost (children reaped elsewhere): taken as shown.
        if (ended == -1 && errno != EINTR)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

void tell_the_desktop(const char* program, const std::string& title, const std::string& text)
{
    if (::isatty(STDERR_FILENO) == 1 || (environment("DISPLAY").empty() && environment("WAYLAND_DISPLAY").empty()))
        return;
    const std::string app_name = std::string("--app-name=") + (program != nullptr ? program : "tarvell");
    const char* notification[] = {
        "notify-send", app_name.c_str(), "--icon=tarvell-vendrall", "--urgency=critical", title.c_str(),
        text.c_str(),  nullptr};
    if (run_briefly(notification))
        return;
    // A desktop without notifications: X's own message box, where there is
    // one (x11-utils); it stays until it is closed, and the program ends
    // after the same short wait.
    if (environment("DISPLAY").empty())
        return;
    const std::string message = title + "\n\n" + text;
    const char* box[] = {"xmessage", "-center", message.c_str(), nullptr};
    run_briefly(box);
}

} // namespace tarvell
