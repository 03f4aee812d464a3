#include "platform/terminal/terminal_host.hpp"

#include "platform/terminal/braille_renderer.hpp"
#include "platform/startup/environment.hpp"
#include "platform/terminal_input/key_reader.hpp"
#include "platform/terminal/image_updater.hpp"
#include "platform/machine/machine.hpp"
#include "platform/terminal/window_shaped_pixels.hpp"
#include "platform/terminal/terminal_reply_parser.hpp"
#include "platform/terminal/terminal_pointer.hpp"
#include "platform/terminal/terminal_session.hpp"
#include "platform/terminal/text_view_renderer.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace tarvell {

namespace {

// Keys typed ahead of the program beyond the keyboard buffer's 15 wait
// here; past this many more they are dropped, as a full PC buffer drops.
constexpr std::size_t MAX_KEYS_AHEAD = 256;
constexpr std::size_t MAX_ERROR_TEXT_BYTES = 64 * 1024;
constexpr std::size_t READ_CHUNK_BYTES = 4096;

// Keys that raise a signal where the terminal's own line discipline does
// not see them: a terminal that sends every key as a sequence sends these
// too, and they should do what they do everywhere else.
struct SignalKey {
    KeyCode code;
    int signal_number;
};
// Ctrl+Z is not among them: it is a key of the programs (the editor's undo).
constexpr SignalKey SIGNAL_KEYS[] = {{0x2E03, SIGINT}, {0x2B1C, SIGQUIT}};

// Disambiguated keys, press and release events, shifted keys, every key as
// an escape sequence: then Shift itself is reported going down and up.
constexpr const char* KITTY_KEYBOARD_PUSH = "\x1b[>15u";
constexpr const char* KITTY_KEYBOARD_POP = "\x1b[<u";

// Exit status of a program whose terminal went away while it waited.
constexpr int TERMINAL_CLOSED_STATUS = 1;

// The rows assumed of a terminal that does not tell its size.
constexpr int FALLBACK_ROWS = 24;

class TerminalHost final : public Host {
public:
    TerminalHost(std::string program_name, TerminalGraphicsChoice choice)
        : program_name_(std::move(program_name)), choice_(choice)
    {
        reader_.decoder().set_mouse_reports(&mouse_reports_);
    }
    ~TerminalHost() override { finish(); }

    bool open(std::string& error)
    {
        if (!session_.enter(STDIN_FILENO, STDOUT_FILENO, error))
            return false;
        const bool in_multiplexer = !environment("TMUX").empty() || !environment("STY").empty();
        const TerminalAbilities abilities = probe(in_multiplexer);
        probed_graphics_ = choose_terminal_graphics(abilities, choice_);
        forced_ = choice_ != TerminalGraphicsChoice::AUTO;
        choose_for_size();
        if (abilities.kitty_keyboard)
            session_.set_mode_sequences(KITTY_KEYBOARD_PUSH, KITTY_KEYBOARD_POP);
        return true;
    }

    void wait_input(Machine& machine, int timeout_ms) override
    {
        if (closed_) {
            if (timeout_ms == 0)
                return;
            terminal_closed(machine);
        }
        show(machine);
        if (deliver(machine))
            return;
        // An unfinished sequence's own timeout goes on in the next wait.
        const KeyWait result = reader_.wait(
            timeout_ms, typed_, [&] { return deliver(machine); },
            [&] {
                if (TerminalSession::take_redraw_request()) {
                    redraw_ = true;
                    show(machine);
                }
            });
        if (result == KeyWait::ENDED)
            closed_ = true;
        if (closed_ && timeout_ms != 0 && machine.keyboard().empty())
            terminal_closed(machine);
    }

    void sleep_ms(Machine& machine, int ms) override
    {
        show(machine);
        Host::sleep_ms(machine, ms);
    }

    std::uint8_t shift_state(const Machine& machine) override
    {
        // A key that came with Shift counts as Shift held while it is
        // handled; where the terminal reports releases, held keys count too.
        std::uint8_t state = machine.last_key_shift_state();
        if (reader_.decoder().knows_held_modifiers())
            state |= reader_.decoder().held_modifiers();
        return state;
    }

    void write_error(const char* bytes, std::size_t count) override
    {
        if (!session_.active()) {
            Host::write_error(bytes, count);
            return;
        }
        // Shown once the terminal is back, not over the picture.
        if (error_text_.size() + count <= MAX_ERROR_TEXT_BYTES)
            error_text_.append(bytes, count);
    }

    void console_text_unread(bool unread) override { text_unread_ = unread; }

    void program_ended(Machine& machine, int) override
    {
        if (text_unread_)
            keep_last_words(machine);
        finish();
    }

private:
    // Asks the terminal what it can do, in the rounds that
    // probe_round_queries gives (none when a way is forced).
    TerminalAbilities probe(bool in_multiplexer)
    {
        TerminalAbilities found;
        for (int rounds = 0;; ++rounds) {
            const std::string_view queries = probe_round_queries(choice_, in_multiplexer, rounds, found);
            if (queries.empty())
                break;
            TerminalReplyParser parser;
            const bool answered = ask(queries, parser);
            found.sixel = found.sixel || parser.abilities().sixel;
            found.kitty_graphics = found.kitty_graphics || parser.abilities().kitty_graphics;
            found.kitty_keyboard = found.kitty_keyboard || parser.abilities().kitty_keyboard;
            if (!answered)
                break; // a terminal that did not answer is asked no more
        }
        return found;
    }

    // One round: sends the queries and reads the answers until the device
    // attributes come or the time is up; whether they came.
    bool ask(std::string_view queries, TerminalReplyParser& parser)
    {
        if (session_.write_all(queries)) {
            const std::uint64_t start_us = monotonic_us();
            std::uint8_t bytes[READ_CHUNK_BYTES];
            while (!parser.complete()) {
                const std::uint64_t passed_ms = (monotonic_us() - start_us) / 1000;
                if (passed_ms >= static_cast<std::uint64_t>(TERMINAL_PROBE_TIMEOUT_MS))
                    break;
                pollfd input{session_.input_fd(), POLLIN, 0};
                const int ready = ::poll(&input, 1, TERMINAL_PROBE_TIMEOUT_MS - static_cast<int>(passed_ms));
                if (ready < 0 && errno == EINTR)
                    continue;
                if (ready <= 0 || (input.revents & POLLIN) == 0)
                    break;
                const ssize_t count = ::read(session_.input_fd(), bytes, sizeof bytes);
                if (count <= 0)
                    break;
                for (ssize_t i = 0; i < count; ++i)
                    parser.feed(bytes[i]);
            }
        }
        // Keys typed while the terminal was asked are kept.
        parser.finish();
        reader_.feed(parser.other_bytes(), typed_);
        return parser.complete();
    }

    // Reads the terminal's size, which changes only with a resize; then an
    // image where the terminal shows one and it fits, else braille; a
    // forced way is kept whatever the size. Done again on every resize.
    void choose_for_size()
    {
        terminal_ = session_.pixels();
        const TerminalGraphics before = graphics_;
        graphics_ = probed_graphics_;
        if (!forced_ && graphics_ != TerminalGraphics::BRAILLE && !window_shaped_image_fits(terminal_))
            graphics_ = TerminalGraphics::BRAILLE;
        if (before == TerminalGraphics::KITTY && graphics_ != TerminalGraphics::KITTY) {
            std::string out; // kitty keeps images over cleared text
            images_.delete_kitty_images(out);
            session_.write_all(out);
        }
    }

    // Moves typed keys into the keyboard buffer, and the mouse reports
    // among them, in order, into the machine; whether a key or a mouse
    // event is there.
    bool deliver(Machine& machine)
    {
        while (typed_.size() > MAX_KEYS_AHEAD)
            typed_.pop_back();
        std::size_t taken = 0;
        std::size_t reports = 0;
        bool mouse_put = false;
        for (;;) {
            if (reports < mouse_reports_.size() && mouse_reports_[reports].keys_before <= taken) {
                mouse_put = put_mouse(machine, mouse_reports_[reports++]) || mouse_put;
                continue;
            }
            if (taken >= typed_.size() || machine.keyboard().full())
                break;
            const KeyEntry entry = typed_[taken++];
            if (raise_signal_of(entry))
                continue;
            machine.put_key(entry);
        }
        typed_.erase(typed_.begin(), typed_.begin() + static_cast<std::ptrdiff_t>(taken));
        mouse_reports_.erase(mouse_reports_.begin(), mouse_reports_.begin() + static_cast<std::ptrdiff_t>(reports));
        for (TerminalMouseReport& report : mouse_reports_)
            report.keys_before = report.keys_before > taken ? report.keys_before - taken : 0;
        return !machine.keyboard().empty() || mouse_put;
    }

    // A report as the screen pixel under its cell; a press beyond the
    // picture is none, a move there is held at its edge.
    bool put_mouse(Machine& machine, const TerminalMouseReport& report)
    {
        const bool press = (report.buttons & ~held_buttons_) != 0;
        MouseEvent event{0, 0, report.buttons};
        // The text view's cells are 8 x 8 pixels, and a short terminal's
        // rows skip the folded one.
        const bool in_text_view = graphics_ == TerminalGraphics::BRAILLE && text_view_fits(terminal_.cells);
        const bool inside =
            in_text_view ? text_view_.screen_pixel_of_cell(report.column, report.row, event.x, event.y)
                         : screen_pixel_of_cell(graphics_, terminal_, report.column, report.row, event.x, event.y);
        if (!inside && press)
            return false;
        if (report.buttons == held_buttons_ && report.buttons == 0)
            return false; // a move with no button held means nothing
        held_buttons_ = report.buttons;
        return machine.put_mouse(event);
    }

    static bool raise_signal_of(const KeyEntry& entry)
    {
        if ((entry.shift_state & SHIFT_CTRL) == 0 || (entry.shift_state & SHIFT_ALT) != 0)
            return false;
        for (const SignalKey& key : SIGNAL_KEYS) {
            if (key.code == entry.code) {
                ::raise(key.signal_number);
                return true;
            }
        }
        return false;
    }

    void show(Machine& machine)
    {
        if (closed_ || !session_.active())
            return;
        if (TerminalSession::take_redraw_request())
            redraw_ = true;
        if (redraw_)
            choose_for_size();
        ScreenView screen = machine.screen();
        // Nothing blinks on a screen that only waits to be read.
        screen.cursor.visible = screen.cursor.visible && !program_over_;
        if (!redraw_ && !shown_.differs(screen))
            return;
        std::string out;
        switch (graphics_) {
        case TerminalGraphics::BRAILLE:
            if (redraw_) {
                renderer_.invalidate();
                text_view_.invalidate();
            }
            // Every pixel where they fit, else the words and the rest in
            // braille where 80 x 24 cells are there, else a reduced view.
            if (text_view_fits(terminal_.cells))
                text_view_.render(screen, machine.text_layer(), terminal_.cells, program_over_ ? 1 : 0, out);
            else
                renderer_.render(screen, terminal_.cells, out);
            break;
        case TerminalGraphics::SIXEL:
        case TerminalGraphics::KITTY:
            // Only the tiles that changed, unless the terminal was cleared.
            if (redraw_) {
                out = "\x1b[2J";
                images_.forget();
            }
            images_.update(graphics_, terminal_, window_shaped_pixels(screen), out);
            break;
        }
        if (!session_.write_all(out))
            closed_ = true;
        shown_.record(screen);
        redraw_ = false;
    }

    // Keeps the program's last screen, with the text it wrote last, until a
    // key: "<program> ended: press a key" stands on the terminal's last
    // row, below the picture (the braille view's hint row, or the row an
    // image leaves free), and the cursor is off. Keys typed before the end
    // do not count: they were typed before the text could be read.
    void keep_last_words(Machine& machine)
    {
        if (closed_ || !session_.active())
            return;
        program_over_ = true;
        redraw_ = true;
        show(machine);
        show_ended_prompt();
        typed_.clear();
        while (!closed_) {
            const KeyWait result = reader_.wait(
                -1, typed_, [&] { return !typed_.empty(); },
                [&] {
                    if (TerminalSession::take_redraw_request()) {
                        redraw_ = true;
                        show(machine);
                        show_ended_prompt();
                    }
                });
            if (result != KeyWait::TIME_UP)
                return;
        }
    }

    void show_ended_prompt()
    {
        if (closed_)
            return;
        const int last_row = terminal_.cells.rows > 0 ? terminal_.cells.rows : FALLBACK_ROWS;
        std::string out = "\x1b[" + std::to_string(last_row) + ";1H\x1b[2K" + program_name_ + " ended: press a key";
        if (!session_.write_all(out))
            closed_ = true;
    }

    [[noreturn]] void terminal_closed(Machine& machine)
    {
        const std::string message = program_name_ + ": the terminal was closed";
        machine.halt(TERMINAL_CLOSED_STATUS, message.c_str());
    }

    void finish()
    {
        if (!session_.active())
            return;
        session_.leave();
        if (!error_text_.empty())
            Host::write_error(error_text_.data(), error_text_.size());
        error_text_.clear();
    }

    std::string program_name_;
    TerminalGraphicsChoice choice_;
    TerminalSession session_;
    KeyReader reader_{STDIN_FILENO, KeyReaderOptions{}};           // on the input session_ takes
    TerminalGraphics probed_graphics_ = TerminalGraphics::BRAILLE; // or forced
    TerminalGraphics graphics_ = TerminalGraphics::BRAILLE;        // for the terminal's size
    TerminalPixels terminal_;                                      // its size at the last resize
    bool forced_ = false;
    BrailleRenderer renderer_;
    TextViewRenderer text_view_;
    ImageUpdater images_;
    std::vector<KeyEntry> typed_;
    std::vector<TerminalMouseReport> mouse_reports_; // among typed_, in order
    std::uint8_t held_buttons_ = 0;
    ShownScreenMemory shown_;
    bool redraw_ = false;
    bool closed_ = false;
    bool text_unread_ = false;  // console text written since the last key taken
    bool program_over_ = false; // the program ended; its last words are shown
    std::string error_text_;
};

} // namespace

std::unique_ptr<Host> open_terminal_host(const HostRequest& request, std::string& error)
{
    const char* name = request.program_name;
    auto host = std::make_unique<TerminalHost>(name != nullptr && name[0] != '\0' ? name : "terminal",
                                               settings_of(request).terminal_graphics);
    if (!host->open(error))
        return nullptr;
    return host;
}

} // namespace tarvell
