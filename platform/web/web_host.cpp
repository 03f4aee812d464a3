// The web host on emscripten. The program runs on the page's own thread:
// each wait for a key hands the page back to the browser (through
// emscripten's Asyncify, tarvell_web_wait) until a key comes or the wait's
// time is up, so the page stays alive and a waiting program uses no CPU.
#include "platform/web/web_host.hpp"

#include "platform/key_translation.hpp"
#include "platform/machine.hpp"
#include "platform/pc_keyboard.hpp"
#include "platform/screen_text.hpp"
#include "platform/screen_view.hpp"
#include "platform/web/browser_key_event.hpp"
#include "platform/window_title.hpp"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The browser half (web_host.js) does the work of each of these calls.
// clang-format off
EM_JS(void, tarvell_web_wait, (int timeout_ms), {
    Asyncify.handleSleep(function(wake_up) { Module.tarvellHost.wait(timeout_ms, wake_up); });
});
EM_JS(int, tarvell_web_take_key, (char* code, int code_size, char* key, int key_size), {
    return Module.tarvellHost.takeKey(code, code_size, key, key_size);
});
EM_JS(int, tarvell_web_take_mouse, (int* x_y_buttons), {
    return Module.tarvellHost.takeMouse(x_y_buttons);
});
EM_JS(void, tarvell_web_show, (const void* pixels, int x, int y, int width, int height), {
    Module.tarvellHost.show(pixels, x, y, width, height);
});
EM_JS(void, tarvell_web_show_text, (const char* words, const char* spoken), {
    Module.tarvellHost.showText(UTF8ToString(words), UTF8ToString(spoken));
});
EM_JS(void, tarvell_web_show_cursor, (int visible, int column, int row), {
    Module.tarvellHost.showCursor(visible != 0, column, row);
});
EM_JS(void, tarvell_web_set_title, (const char* title), {
    Module.tarvellHost.setTitle(UTF8ToString(title));
});
EM_JS(void, tarvell_web_set_unsaved, (int unsaved), {
    Module.tarvellHost.setUnsaved(unsaved != 0);
});
EM_JS(void, tarvell_web_store_files, (), {
    Module.tarvellHost.storeFiles();
});
EM_JS(void, tarvell_web_program_ended, (int status, int text_unread), {
    Module.tarvellHost.programEnded(status, text_unread != 0);
});
// clang-format on

namespace tarvell {

namespace {

// What the page's script packs with a key event beside its modifiers.
constexpr int KEY_EVENT_NONE = -1;
constexpr int KEY_EVENT_DOWN = 0x200;

// Lit pixels white, the others black, as RGBA bytes in memory order.
constexpr std::uint32_t LIT_RGBA = 0xFFFFFFFFu;
constexpr std::uint32_t DARK_RGBA = 0xFF000000u;

class WebHost final : public Host {
public:
    explicit WebHost(const HostRequest& request) : title_(request.program_name, request.document_name)
    {
        show_title(false);
    }

    void wait_input(Machine& machine, int timeout_ms) override
    {
        const double start_ms = emscripten_get_now();
        // What the program wrote before it waits is kept in the browser's
        // storage before the page can be left.
        tarvell_web_store_files();
        for (;;) {
            show_if_changed(machine);
            // Keys are taken in order and the wait ends right after the
            // first one that gives a key, so the shift state the program
            // reads next is the one of that key's moment.
            if (take_keys(machine))
                return;
            if (timeout_ms == 0)
                return;
            int wait_ms = -1;
            if (timeout_ms > 0) {
                const double elapsed_ms = emscripten_get_now() - start_ms;
                if (elapsed_ms >= timeout_ms)
                    return;
                wait_ms = static_cast<int>(timeout_ms - elapsed_ms) + 1;
            }
            tarvell_web_wait(wait_ms);
        }
    }

    void sleep_ms(Machine& machine, int ms) override
    {
        show_if_changed(machine);
        if (ms > 0)
            emscripten_sleep(static_cast<unsigned>(ms));
    }

    std::uint8_t shift_state(const Machine&) override { return translator_.shift_state(modifiers_); }

    void console_text_unread(bool unread) override { text_unread_ = unread; }

    void set_document(const char* name, std::int16_t hole, std::int16_t holes) override
    {
        title_.set_document(name, hole, holes);
        show_title(false);
    }

    // The page asks before it is left while the document has changes not
    // in its file, and marks it beside the course's name.
    void set_document_unsaved(bool unsaved) override { tarvell_web_set_unsaved(unsaved ? 1 : 0); }

    void program_ended(Machine& machine, int status) override
    {
        // The last screen stays; nothing blinks on it.
        program_over_ = true;
        show_if_changed(machine);
        if (text_unread_)
            show_title(true);
        tarvell_web_store_files();
        tarvell_web_program_ended(status, text_unread_ ? 1 : 0);
    }

private:
    // Takes the key and mouse events the page holds; true once one put a
    // key into the keyboard buffer or a mouse event into the machine (the
    // others wait for the next call).
    bool take_keys(Machine& machine)
    {
        std::array<char, 32> code{};
        std::array<char, 32> key{};
        for (;;) {
            // Mouse events stand in order among the keys.
            if (std::array<int, 3> mouse{}; tarvell_web_take_mouse(mouse.data()) != 0) {
                if (machine.put_mouse(MouseEvent{static_cast<std::int16_t>(mouse[0]),
                                                 static_cast<std::int16_t>(mouse[1]),
                                                 static_cast<std::uint8_t>(mouse[2])}))
                    return true;
                continue;
            }
            const int packed = tarvell_web_take_key(code.data(), static_cast<int>(code.size()), key.data(),
                                                    static_cast<int>(key.size()));
            if (packed == KEY_EVENT_NONE)
                return false;
            const BrowserKeyEvent event{code.data(), key.data(), static_cast<std::uint16_t>(packed & 0x1FF)};
            modifiers_ = browser_shift_state(event.modifiers);
            if ((packed & KEY_EVENT_DOWN) != 0) {
                if (const auto entry = translator_.press(browser_key_press(event)); entry && machine.put_key(*entry))
                    return true;
            } else if (const auto entry = translator_.release(physical_key_from_code(event.code), modifiers_);
                       entry && machine.put_key(*entry)) {
                return true;
            }
        }
    }

    // The canvas shows video memory; the page shows the cursor's block over
    // it and blinks it (without the program, which sleeps on through the
    // blinks), so only a move or a change of the cursor is told.
    void show_if_changed(const Machine& machine)
    {
        ScreenView screen = machine.screen();
        ConsoleCursor cursor = screen.cursor;
        cursor.visible = cursor.visible && !program_over_;
        if (!(cursor == shown_cursor_)) {
            tarvell_web_show_cursor(cursor.visible ? 1 : 0, cursor.column, cursor.row);
            shown_cursor_ = cursor;
        }
        screen.cursor.visible = false;
        if (!shown_.differs(screen))
            return;
        // Only the lines that changed are painted and go to the canvas.
        int first_line = SCREEN_HEIGHT_PX;
        int last_line = -1;
        for (int y = 0; y < SCREEN_HEIGHT_PX; ++y) {
            if (!shown_.line_differs(screen, y))
                continue;
            for (int x = 0; x < SCREEN_WIDTH_PX; ++x)
                pixels_[static_cast<std::size_t>(y * SCREEN_WIDTH_PX + x)] =
                    shown_pixel(screen, x, y) ? LIT_RGBA : DARK_RGBA;
            first_line = y < first_line ? y : first_line;
            last_line = y;
        }
        shown_.record(screen);
        if (last_line >= first_line)
            tarvell_web_show(pixels_.data(), 0, first_line, SCREEN_WIDTH_PX, last_line - first_line + 1);
        show_text(machine);
    }

    // The screen's words for screen readers, when they changed (a blink of
    // the cursor changes none): all of them, and what the console wrote
    // (the questions, messages and title line), which the page announces.
    void show_text(const Machine& machine)
    {
        read_screen_text(machine.video(), machine.text_layer(), *text_);
        std::string words = screen_text_words(*text_, false);
        std::string spoken = screen_text_words(*text_, true);
        if (words == shown_words_ && spoken == shown_spoken_)
            return;
        shown_words_ = std::move(words);
        shown_spoken_ = std::move(spoken);
        tarvell_web_show_text(shown_words_.c_str(), shown_spoken_.c_str());
    }

    void show_title(bool program_ended)
    {
        const std::string title = title_.text(program_ended);
        tarvell_web_set_title(title.c_str());
    }

    DocumentTitle title_;
    KeyTranslator translator_;
    std::uint8_t modifiers_ = SHIFT_NUM_LOCK;
    bool program_over_ = false;
    bool text_unread_ = false;
    // What the canvas shows: the screen it was painted from, and its
    // pixels; and the cursor the page shows over it.
    ShownScreenMemory shown_;
    ConsoleCursor shown_cursor_{};
    std::array<std::uint32_t, SCREEN_WIDTH_PX * SCREEN_HEIGHT_PX> pixels_{};
    // What the page was last given of the screen's words.
    std::unique_ptr<ScreenText> text_ = std::make_unique<ScreenText>();
    std::string shown_words_;
    std::string shown_spoken_;
};

} // namespace

std::unique_ptr<Host> open_web_host(const HostRequest& request)
{
    return std::make_unique<WebHost>(request);
}

} // namespace tarvell
