// A small graphics program on the window host, for the tests: it prints
// each key it reads with the shift state, one line a key
// ("key 2E63 02"), and reacts to a few of them:
//   Esc        prints "Bye." on the screen and ends (status 0), so the
//              window waits for a key before it closes;
//   "q"        ends at once with status 0;
//   "o"        turns the cursor on at column 1 of row 2 ("x" turns it off).
// It starts with a blank screen and the cursor off, and says "ready" when it
// first waits.
#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/selection/host_selection.hpp"
#include "platform/settings.hpp"
#include "platform/window/window_host_loader.hpp"

#include <algorithm>
#include <cstdio>

int main()
{
    using namespace tarvell;
    std::string error;
    constexpr const char* DISPLAYS[] = {"headless", "window", "terminal"};
    Settings settings;
    if (!read_settings(DISPLAYS, settings, error)) {
        std::fprintf(stderr, "probe: %s\n", error.c_str());
        return 1;
    }
    HostRequest request;
    request.settings = &settings;
    request.program_name = "probe";
    request.document_name = "PROBE.DAT";
    std::unique_ptr<Host> host = load_window_host(request, error);
    if (!host) {
        std::fprintf(stderr, "probe: %s\n", error.c_str());
        return 1;
    }
    HostFileSystem files;
    Machine machine(*host, files, ConsoleKind::GRAPHICS);
    machine.show_cursor(false);
    const int status = run_program(machine, [&] {
        machine.key_waiting(0);
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;) {
            while (!machine.key_waiting())
                ;
            const KeyEntry key = machine.take_key();
            std::printf("key %04X %02X\n", key.code, machine.shift_state());
            std::fflush(stdout);
            const std::uint8_t character = key_character(key.code);
            if (key.code == 0x011B) {
                machine.write_output("Bye.");
                return 0;
            }
            if (character == 'q')
                return 0;
            if (character == 'o') {
                machine.set_cursor(1, 2);
                machine.show_cursor(true);
            }
            if (character == 'x')
                machine.show_cursor(false);
            // Nothing but "Bye." ever writes video memory: the cursor must not.
            if (std::any_of(machine.video().bytes.begin(), machine.video().bytes.end(),
                            [](std::uint8_t b) { return b != 0; }))
                std::printf("video memory written\n");
        }
    });
    std::printf("ended %d\n", status);
    return status;
}
