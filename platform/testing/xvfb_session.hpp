#pragma once
// A private X server for the tests that open real windows: Xvfb on a
// display number of its own, the programs that run on it, and the X tools
// that type into them and photograph them.

#include "platform/testing/process_runner.hpp"
#include "platform/machine/video_memory.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tarvell::testing {

using Environment = std::vector<std::pair<std::string, std::string>>;

// A program running beside the test; ended (by its own pid) when the object
// goes, if it has not ended before.
class ChildProcess {
public:
    // Standard output and error go to log_path when it is given.
    ChildProcess(const std::vector<std::string>& argv, const Environment& environment, const std::string& directory,
                 const std::string& log_path);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Whether the program has not ended yet; notices an end without waiting.
    bool running();
    pid_t pid() const { return pid_; }
    // The exit status (128 + signal when killed); -1 while it runs.
    int exit_status() const { return exit_status_; }
    // True when the program has ended within the time.
    bool wait_for_exit(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int exit_status_ = -1;
};

class XvfbSession {
public:
    // Whether Xvfb, xdotool and ImageMagick's import are installed.
    static bool tools_available();

    // Starts the server with one screen of that size ("WIDTHxHEIGHTxDEPTH");
    // check started() before use.
    explicit XvfbSession(const std::string& screen_size = "1024x768x24");
    bool started() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

    // Runs xdotool (or another X tool by path) on this display.
    ProcessResult xdotool(std::vector<std::string> arguments) const;
    ProcessResult x_tool(const std::string& path, std::vector<std::string> arguments) const;

    // The id of the first visible window whose title matches the pattern,
    // waiting up to 20 s for it; "" when none came.
    std::string wait_for_window(const std::string& title_pattern) const;
    // The window's title, "" when it cannot be read.
    std::string window_title(const std::string& window) const;
    // Gives the window the keyboard.
    bool focus(const std::string& window) const;
    // The first visible window whose title matches the pattern, once it has
    // the keyboard: found again whenever the focus is refused (the window
    // first found may not be viewable yet, or may have been replaced by
    // another of the same title), for up to 20 s; "" when none took it.
    std::string focused_window(const std::string& title_pattern) const;
    // Asks the window to close, as a window manager's close button does.
    bool close_window(const std::string& window) const;
    // The window's size in pixels as the X server has it; false when it
    // cannot be read.
    bool window_size(const std::string& window, int& width_px, int& height_px) const;
    // Photographs the window into png and reads it as a 640 x 200 screen.
    bool screenshot(const std::string& window, const std::string& png, FrameBuffer& screen) const;
    // Waits up to 10 s for the window to show the expected screen; the last
    // photograph stays in png.
    bool wait_for_screen(const std::string& window, const std::string& png, const FrameBuffer& expected) const;

private:
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};

// Watches what windows ask of a window manager about full screen: the
// _NET_WM_STATE client messages they send to the root window. The server
// runs no window manager that would carry them out, so this is what shows
// that a window asked for full screen, and for its end.
class FullScreenRequests {
public:
    explicit FullScreenRequests(const std::string& display);
    ~FullScreenRequests();
    FullScreenRequests(const FullScreenRequests&) = delete;
    FullScreenRequests& operator=(const FullScreenRequests&) = delete;

    bool watching() const { return x_ != nullptr; }
    // The next request about full screen from the window, waiting up to
    // 5 s: "on", "off" or "toggle", or "" when none came.
    std::string next(const std::string& window);

private:
    void* x_ = nullptr; // the Display connection
};

// An installed program by name, "" when there is none.
std::string find_tool(const std::string& name);

} // namespace tarvell::testing
