/*
 * Starts programs beside a test and drives windows on a private Xvfb server. XvfbSession runs the
 * server as a ChildProcess, learns its display number through a pipe, and passes that display to
 * xdotool and import, which search, focus and photograph windows. Window ids travel as the decimal
 * text xdotool prints. Where the tools do not suffice, close_window and FullScreenRequests open
 * their own Xlib connections. Waiting is done by polling against a steady clock, so a change of
 * the system time does not affect the limits.
 */
#include "platform/testing/xvfb_session.hpp"

#include "platform/testing/screen_png_reader.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarvell::testing {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

// Looks in three fixed directories, in this order, and not in PATH. The result is a full path,
// which ChildProcess needs because execv does no search.
std::string find_tool(const std::string& name)
{
    for (const char* directory : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::string path = std::string(directory) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                           const std::string& directory, const std::string& log_path)
{
    // The parent returns here with the child's pid. If fork fails, pid_ is -1, so running() is
    // false and the destructor sends no signal.
    pid_ = ::fork();
    if (pid_ != 0)
        return;
    // The child leaves by _exit, so that it neither runs the test's exit handlers nor flushes its
    // copied output buffers. Status 126 means the directory could not be entered, 127 that the
    // program could not be started.
    if (!directory.empty() && ::chdir(directory.c_str()) != 0)
        ::_exit(126);
    for (const auto& [name, value] : environment) {
        // An empty value removes the variable, so a child cannot be given one that is set but
        // empty.
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    if (!log_path.empty()) {
        if (std::FILE* log = std::fopen(log_path.c_str(), "w")) {
            ::dup2(::fileno(log), 1);
            ::dup2(::fileno(log), 2);
        }
    }
    // execv wants a null-terminated array of char pointers. They point into argv's strings, which
    // stay alive until the program is replaced.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

ChildProcess::~ChildProcess()
{
    if (!running())
        return;
    ::kill(pid_, SIGTERM);
    // The program gets 5 s to end by itself after SIGTERM. The wait after SIGKILL also collects
    // the exit status, so that no zombie is left.
    if (!wait_for_exit(std::chrono::milliseconds(5000))) {
        ::kill(pid_, SIGKILL);
        wait_for_exit(std::chrono::milliseconds(5000));
    }
}

bool ChildProcess::running()
{
    if (pid_ <= 0 || exited_)
        return false;
    int status = 0;
    // A successful waitpid reaps the child, and its status can be had only once, so it is stored
    // here. From then on exited_ keeps the pid, which the system may reuse, from being waited for
    // or signalled. A child ended by SIGKILL (9) gives 137.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return !exited_;
}

bool ChildProcess::wait_for_exit(std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (running() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asks once more rather than reporting a timeout, so an end during the last sleep still
    // counts.
    return !running();
}

bool XvfbSession::tools_available()
{
    return !find_tool("Xvfb").empty() && !find_tool("xdotool").empty() && !find_tool("import").empty();
}

XvfbSession::XvfbSession(const std::string& screen_size)
{
    // -displayfd: Xvfb takes a free display number and writes it to the
    // pipe, so that tests running at the same time never share a server.
    // -noreset: the server would otherwise start afresh, with its default
    // keyboard layout, whenever its last client leaves.
    int fds[2];
    // Plain pipe descriptors stay open across exec, which lets Xvfb write to fds[1] by its number.
    if (::pipe(fds) != 0)
        return;
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{find_tool("Xvfb"), "-displayfd",
                                                                      std::to_string(fds[1]), "-screen", "0",
                                                                      screen_size, "-nolisten", "tcp", "-noreset"},
                                             Environment{}, "", "");
    ::close(fds[1]);
    // The parent's write end is closed by now, so if Xvfb dies without an answer, read sees the
    // end of the pipe instead of blocking. "99" and a newline become display ":99"; with no
    // digits, display_ stays empty and started() is false.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (!number.empty())
        display_ = ":" + number;
}

ProcessResult XvfbSession::x_tool(const std::string& path, std::vector<std::string> arguments) const
{
    ProcessRequest request;
    request.program = path;
    request.arguments = std::move(arguments);
    request.environment = {{"DISPLAY", display_}};
    request.timeout_ms = 15000;
    return run_process(request);
}

ProcessResult XvfbSession::xdotool(std::vector<std::string> arguments) const
{
    return x_tool(find_tool("xdotool"), std::move(arguments));
}

std::string XvfbSession::wait_for_window(const std::string& title_pattern) const
{
    // The limit is checked between searches, so a slow xdotool can carry the wait past 20 s.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
        const ProcessResult found = xdotool({"search", "--onlyvisible", "--name", title_pattern});
        // xdotool prints one id per line; the first line is taken.
        if (found.exit_status == 0 && !found.output.empty())
            return found.output.substr(0, found.output.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

std::string XvfbSession::window_title(const std::string& window) const
{
    const ProcessResult name = xdotool({"getwindowname", window});
    if (name.exit_status != 0)
        return "";
    std::string title = name.output;
    while (!title.empty() && title.back() == '\n')
        title.pop_back();
    return title;
}

bool XvfbSession::focus(const std::string& window) const
{
    return xdotool({"windowfocus", "--sync", window}).exit_status == 0;
}

std::string XvfbSession::focused_window(const std::string& title_pattern) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        const ProcessResult found = xdotool({"search", "--onlyvisible", "--name", title_pattern});
        if (found.exit_status == 0 && !found.output.empty()) {
            std::string window = found.output.substr(0, found.output.find('\n'));
            if (focus(window))
                return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

bool XvfbSession::close_window(const std::string& window) const
{
    // There is no window manager: send its WM_DELETE_WINDOW message here.
    Display* x = XOpenDisplay(display_.c_str());
    if (x == nullptr)
        return false;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
    message.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    // With format 32, Xlib takes the data as longs, even where a long has 64 bits.
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(x, message.xclient.window, False, NoEventMask, &message);
    // XSendEvent only queues the message; XSync waits until the server has processed it. The
    // result says that the message was sent, not that the window closed.
    XSync(x, False);
    XCloseDisplay(x);
    return sent != 0;
}

bool XvfbSession::window_size(const std::string& window, int& width_px, int& height_px) const
{
    const ProcessResult geometry = xdotool({"getwindowgeometry", "--shell", window});
    if (geometry.exit_status != 0)
        return false;
    // -1 marks a value not seen yet, so output lacking either line makes the result false.
    width_px = height_px = -1;
    std::size_t at = 0;
    while (at < geometry.output.size()) {
        std::size_t end = geometry.output.find('\n', at);
        // The last line may lack its newline; it then ends where the output does.
        if (end == std::string::npos)
            end = geometry.output.size();
        const std::string line = geometry.output.substr(at, end - at);
        // For "WIDTH=640" the number starts at offset 6, just past the prefix.
        if (line.rfind("WIDTH=", 0) == 0)
            width_px = std::atoi(line.c_str() + 6);
        if (line.rfind("HEIGHT=", 0) == 0)
            height_px = std::atoi(line.c_str() + 7);
        at = end + 1;
    }
    return width_px >= 0 && height_px >= 0;
}

FullScreenRequests::FullScreenRequests(const std::string& display)
{
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
        return;
    // A window manager's requests come to the root window with these masks.
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    // Waits until the server has taken the event mask, so that a request sent right after
    // construction is not missed.
    XSync(x, False);
    x_ = x;
}

FullScreenRequests::~FullScreenRequests()
{
    if (x_ != nullptr)
        XCloseDisplay(static_cast<Display*>(x_));
}

std::string FullScreenRequests::next(const std::string& window)
{
    Display* x = static_cast<Display*>(x_);
    if (x == nullptr)
        return "";
    const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
    const Atom full_screen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
    const unsigned long id = std::strtoul(window.c_str(), nullptr, 10);
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        // XNextEvent blocks when nothing is queued, so it is called only while XPending reports
        // events; otherwise the 5 s limit would not hold.
        while (XPending(x) > 0) {
            XEvent event{};
            XNextEvent(x, &event);
            // Events that do not match are dropped, including requests from other windows, so a
            // later call for another window cannot find them.
            if (event.type != ClientMessage || event.xclient.message_type != state || event.xclient.window != id)
                continue;
            const long* data = event.xclient.data.l;
            // One message can change two states at once, named in data[1] and data[2], so full
            // screen may stand in either.
            if (static_cast<Atom>(data[1]) != full_screen && static_cast<Atom>(data[2]) != full_screen)
                continue;
            // _NET_WM_STATE_REMOVE 0, _NET_WM_STATE_ADD 1, _NET_WM_STATE_TOGGLE 2.
            return data[0] == 1 ? "on" : data[0] == 0 ? "off" : "toggle";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

bool XvfbSession::screenshot(const std::string& window, const std::string& png, FrameBuffer& screen) const
{
    const ProcessResult shot = x_tool(find_tool("import"), {"-window", window, png});
    std::string error;
    // The picture is read only if import succeeded, so an older file at that path is not taken for
    // a new one.
    return shot.exit_status == 0 && read_screen_png(png.c_str(), screen, error);
}

bool XvfbSession::wait_for_screen(const std::string& window, const std::string& png, const FrameBuffer& expected) const
{
    const auto end = Clock::now() + std::chrono::seconds(10);
    FrameBuffer shown;
    while (Clock::now() < end) {
        // The match must be exact in every byte. A failed photograph counts as no match and is
        // tried again.
        if (screenshot(window, png, shown) && shown.bytes == expected.bytes)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace tarvell::testing
