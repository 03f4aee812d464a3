/*
 * Runs a program as a child process, feeds it the request's input, collects what it writes and
 * reports how it ended. With pipes, output and errors are kept apart; on a pseudo-terminal the
 * input is typed byte by byte and both streams arrive mixed in output. Either way exec_child sets
 * the child up, drain reads from it until its side closes, and a child still running at the
 * deadline is killed. waitpid then collects it, and decode_status makes one number of its end.
 */
#include "platform/testing/process_runner.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarvell::testing {

namespace {

// Runs in the child after the fork and never returns to the caller. Failures come out as exit
// statuses: 126 when the directory cannot be entered, 127 when the program cannot be started.
[[noreturn]] void exec_child(const ProcessRequest& request)
{
    if (!request.working_directory.empty() && ::chdir(request.working_directory.c_str()) != 0)
        ::_exit(126);
    for (const auto& [name, value] : request.environment) {
        // An empty value removes the variable; it cannot be used to set one to nothing.
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    // execv wants a null-ended array and does not search PATH. A relative program path is resolved
    // after the chdir above, so from the new directory.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(request.program.c_str(), argv.data());
    ::_exit(127);
}

// Follows the shell's convention: a child killed by SIGKILL, signal 9, gives 137.
int decode_status(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

using Clock = std::chrono::steady_clock;

// Reads once, at most 4096 bytes, and leaves the rest for the next poll. The end of the stream
// clears open, and so does a lasting error, such as the EIO a Linux pseudo-terminal gives once the
// child's side is closed.
void drain(int fd, std::string& into, bool& open)
{
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0)
        into.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || (errno != EAGAIN && errno != EINTR))
        open = false;
}

ProcessResult run_with_pipes(const ProcessRequest& request)
{
    ProcessResult result;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        // The copies on 0, 1 and 2 are enough. A write end of in_pipe left open here would keep
        // the program from ever seeing the end of its input.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            ::close(fd);
        exec_child(request);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    ::signal(SIGPIPE, SIG_IGN);

    // SIGPIPE is now ignored in the whole process, so writing to a child that no longer reads
    // gives an error below and does not end the tests.
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    // With nothing to send, closing at once lets the child find the end of its input straight
    // away.
    if (request.input.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    bool out_open = true, err_open = true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(request.timeout_ms);
    // clang-format off
    while (out_open || err_open) {
        // Built anew on each turn, as streams drop out one by one; the index of one not polled
        // stays -1.
        pollfd fds[3];
        int n = 0;
        int out_index = -1, err_index = -1, in_index = -1;
        if (out_open) { fds[n] = {out_pipe[0], POLLIN, 0}; out_index = n++; }
        if (err_open) { fds[n] = {err_pipe[0], POLLIN, 0}; err_index = n++; }
        if (in_fd >= 0) { fds[n] = {in_fd, POLLOUT, 0}; in_index = n++; }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, static_cast<nfds_t>(n), static_cast<int>(left)) < 0 && errno != EINTR)
            break;
        // A hang-up counts as readable, because the last bytes may still be in the pipe when the
        // child has closed its end.
        if (out_index >= 0 && (fds[out_index].revents & (POLLIN | POLLHUP | POLLERR)))
            drain(out_pipe[0], result.output, out_open);
        if (err_index >= 0 && (fds[err_index].revents & (POLLIN | POLLHUP | POLLERR)))
            drain(err_pipe[0], result.errors, err_open);
        if (in_index >= 0 && (fds[in_index].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = ::write(in_fd, request.input.data() + written, request.input.size() - written);
            if (put > 0)
                written += static_cast<std::size_t>(put);
            // Closing after the last byte tells the child that its input is over; a failed write
            // ends the feeding too.
            if (put < 0 || written >= request.input.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
    }
    // clang-format on
    if (in_fd >= 0)
        ::close(in_fd);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit_status = decode_status(status);
    return result;
}

ProcessResult run_with_terminal(const ProcessRequest& request)
{
    ProcessResult result;
    int master = -1;
    winsize size{};
    // Without a size given here, the child could be told that its terminal has 0 rows and 0
    // columns.
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0)
        return result;
    if (pid == 0)
        exec_child(request);

    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(request.timeout_ms);
    // Keys are typed one at a time after the program has had time to set
    // its terminal up, as a person would type them.
    auto next_key = start + std::chrono::milliseconds(300);
    std::size_t typed = 0;
    bool open = true;
    while (open) {
        const auto now = Clock::now();
        if (now >= deadline) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (typed < request.input.size() && now >= next_key) {
            // A byte not taken is tried again one interval later, so no key is skipped.
            if (::write(master, request.input.data() + typed, 1) == 1)
                ++typed;
            next_key = now + std::chrono::milliseconds(request.key_interval_ms);
        }
        pollfd fd{master, POLLIN, 0};
        // The short wait brings the loop round at least about every 10 ms, so keys and the
        // deadline are served even while the program prints nothing.
        if (::poll(&fd, 1, 10) > 0)
            drain(master, result.output, open);
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit_status = decode_status(status);
    return result;
}

} // namespace

ProcessResult run_process(const ProcessRequest& request)
{
    return request.use_terminal ? run_with_terminal(request) : run_with_pipes(request);
}

std::string built_program(const std::string& relative_path)
{
    // The environment variable wins over the directory fixed at compile time.
    const char* root = std::getenv("TARVELL_BINARY_DIR");
    return std::string(root != nullptr ? root : TARVELL_BINARY_DIR_DEFAULT) + "/" + relative_path;
}

} // namespace tarvell::testing
