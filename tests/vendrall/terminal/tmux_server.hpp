#pragma once
// The tmux side of the terminal tests: shell commands, and a tmux server of
// a test's own (its socket named with -L) whose panes are typed into and
// read back as text.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace tarvell::testing {

// Runs a shell command; its standard output, and whether it succeeded.
inline bool run_shell(const std::string& command, std::string* output = nullptr)
{
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string text;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, count);
    const int status = ::pclose(pipe);
    if (output != nullptr)
        *output = text;
    return status == 0;
}

inline std::string shell_quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

class TmuxServer {
public:
    // The server's socket name; empty while there is none.
    std::string socket;

    // The tmux command that speaks to this server, with no settings file.
    std::string command() const { return "tmux -u -L " + shell_quoted(socket) + " -f /dev/null"; }

    // Ends the server and removes its socket, which it leaves behind when
    // it is killed; the socket lies where tmux puts sockets named with -L.
    void kill() const
    {
        if (socket.empty())
            return;
        run_shell(command() + " kill-server");
        const char* directory = std::getenv("TMUX_TMPDIR");
        const std::filesystem::path socket_path =
            std::filesystem::path(directory != nullptr && directory[0] != '\0' ? directory : "/tmp") /
            ("tmux-" + std::to_string(::getuid())) / socket;
        std::error_code ignored;
        std::filesystem::remove(socket_path, ignored);
    }

    // What the pane of a session shows, with the escape sequences of its
    // attributes when asked.
    std::string capture(const std::string& session, bool with_attributes = false) const
    {
        std::string text;
        run_shell(command() + " capture-pane -p " + (with_attributes ? "-e " : "") + "-t " + session, &text);
        return text;
    }

    void send(const std::string& session, const char* keys) const
    {
        run_shell(command() + " send-keys -t " + session + " " + keys);
    }

    // What the pane shows once it has stayed the same for a while and
    // satisfies done (or the limit has passed).
    template <typename Done>
    std::string settled_capture(const std::string& session, Done done, int limit_ms) const
    {
        std::string last = capture(session);
        int stable_ms = 0;
        for (int waited_ms = 0; waited_ms < limit_ms; waited_ms += 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::string now = capture(session);
            stable_ms = now == last ? stable_ms + 100 : 0;
            last = now;
            if (stable_ms >= 400 && done(now))
                break;
        }
        return last;
    }
};

} // namespace tarvell::testing
