// The window host on SDL2. This is the one file of the system that sees
// SDL: the window, how the picture reaches it, and the event loop that
// feeds the keyboard buffer and takes the window's own keys (full screen,
// screenshot).
//
// The picture is drawn at the window's size into the window's own surface
// (scaled_picture.hpp) and only the rectangle that changed is handed to the
// display: a blink of the cursor is one cell, where a renderer would scale
// and present the whole window each time. Where the video driver gives no
// window surface, SDL's renderer scales and presents the picture instead.
#include "platform/window/window_host.hpp"

#include "platform/environment.hpp"
#include "platform/file_calls.hpp"
#include "platform/key_translation.hpp"
#include "platform/machine.hpp"
#include "platform/pc_keyboard.hpp"
#include "platform/window/scaled_picture.hpp"
#include "platform/window/screen_image.hpp"
#include "platform/window/screenshot_file.hpp"
#include "platform/window/window_layout.hpp"
#include "platform/window_title.hpp"
#include "platform/window/window_pointer.hpp"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tarvell {

namespace {

static_assert(static_cast<int>(PhysicalKey::A) == SDL_SCANCODE_A);
static_assert(static_cast<int>(PhysicalKey::NON_US_BACKSLASH) == SDL_SCANCODE_NONUSBACKSLASH);
static_assert(static_cast<int>(PhysicalKey::KP_DOT) == SDL_SCANCODE_KP_PERIOD);
static_assert(static_cast<int>(PhysicalKey::PAUSE) == SDL_SCANCODE_PAUSE);
static_assert(static_cast<int>(PhysicalKey::RIGHT_GUI) == SDL_SCANCODE_RGUI);
static_assert(static_cast<int>(PhysicalKey::LEFT_CTRL) == SDL_SCANCODE_LCTRL);
static_assert(static_cast<int>(PhysicalKey::CAPS_LOCK) == SDL_SCANCODE_CAPSLOCK);
static_assert(static_cast<int>(PhysicalKey::NUM_LOCK) == SDL_SCANCODE_NUMLOCKCLEAR);
static_assert(static_cast<int>(PhysicalKey::SCROLL_LOCK) == SDL_SCANCODE_SCROLLLOCK);

// Half a period of the cursor's blink, as on the PC's display adapter
// (about 16 frames of 60 Hz on, 16 off).
constexpr int CURSOR_BLINK_MS = 267;
// Typematic repeats are dropped while this many key presses already wait,
// so that a held key stops when it is let go even if the program is slow.
constexpr int MAX_KEY_PRESS_BACKLOG = KeyboardBuffer::CAPACITY;

std::uint8_t shift_state_of(Uint16 modifiers)
{
    std::uint8_t state = 0;
    if (modifiers & KMOD_RSHIFT)
        state |= SHIFT_RIGHT;
    if (modifiers & KMOD_LSHIFT)
        state |= SHIFT_LEFT;
    if (modifiers & KMOD_CTRL)
        state |= SHIFT_CTRL;
    if (modifiers & KMOD_ALT)
        state |= SHIFT_ALT;
    if (modifiers & KMOD_SCROLL)
        state |= SHIFT_SCROLL_LOCK;
    if (modifiers & KMOD_NUM)
        state |= SHIFT_NUM_LOCK;
    if (modifiers & KMOD_CAPS)
        state |= SHIFT_CAPS_LOCK;
    return state;
}

// On X11, SDL ends its wait for events, when an event comes in during it,
// by sending a message to the window over a second connection to the X
// server. When the event is the key that ends the program, the message can
// reach the server after the window has gone, and fail with BadWindow;
// Xlib's answer to an X error is to end the process with status 1, after
// the program has ended well. That error is ignored, and every other goes
// to the handler Xlib had. The handler is set before SDL opens the display,
// so that SDL keeps it as the one to call after its own and to put back
// when it closes the display. Xlib is loaded here only when a window is to
// open on an X display; without it SDL cannot open one either.
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
XErrorHandlerFunction xlib_error_handler = nullptr;

int x_error_handler(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return xlib_error_handler != nullptr ? xlib_error_handler(display, error) : 0;
}

void ignore_messages_to_closed_windows()
{
    static void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr || xlib_error_handler != nullptr)
        return;
    using SetHandler = XErrorHandlerFunction (*)(XErrorHandlerFunction);
    if (auto set_handler = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetErrorHandler")); set_handler != nullptr) {
        const XErrorHandlerFunction earlier = set_handler(x_error_handler);
        xlib_error_handler = earlier != x_error_handler ? earlier : nullptr;
    }
}

std::uint64_t wall_clock_us()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

class WindowHost final : public Host {
public:
    // Without a renderer (renderer and texture null) the picture goes to
    // the window's surface.
    WindowHost(const HostRequest& request, PixelAspect aspect, SDL_Window* window, SDL_Renderer* renderer,
               SDL_Texture* texture, std::FILE* present_log)
        : title_(request.program_name, request.document_name), aspect_(aspect), window_(window), renderer_(renderer),
          texture_(texture), present_log_(present_log), modifiers_(SDL_GetModState())
    {
    }

    ~WindowHost() override
    {
        if (present_log_ != nullptr)
            std::fclose(present_log_);
        SDL_StopTextInput();
        if (staging_ != nullptr)
            SDL_FreeSurface(staging_);
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr)
            SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }

    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void wait_input(Machine& machine, int timeout_ms) override
    {
        const Uint64 start_ms = SDL_GetTicks64();
        for (;;) {
            present_if_changed(machine);
            SDL_Event event;
            // Events are taken in order and the wait ends right after the
            // first one that gives a key, so the shift state the program
            // reads next is the one of that key's moment, even when the
            // user let go of Shift an instant later.
            while (!closed_ && SDL_PollEvent(&event)) {
                if (handle_event(machine, event))
                    return;
            }
            if (closed_) {
                if (timeout_ms == 0)
                    return;
                machine.halt(0);
            }
            if (timeout_ms == 0) {
                present_if_changed(machine); // an exposed window is drawn again
                return;
            }
            int wait_ms = -1;
            if (timeout_ms > 0) {
                const Uint64 elapsed_ms = SDL_GetTicks64() - start_ms;
                if (elapsed_ms >= static_cast<Uint64>(timeout_ms))
                    return;
                wait_ms = static_cast<int>(static_cast<Uint64>(timeout_ms) - elapsed_ms);
            }
            if (machine.cursor_visible()) {
                const int to_blink_ms = CURSOR_BLINK_MS - static_cast<int>(SDL_GetTicks64() % CURSOR_BLINK_MS);
                if (wait_ms < 0 || to_blink_ms < wait_ms)
                    wait_ms = to_blink_ms;
            }
            if (SDL_WaitEventTimeout(&event, wait_ms) != 0 && handle_event(machine, event))
                return;
        }
    }

    std::uint8_t shift_state(const Machine&) override { return translator_.shift_state(shift_state_of(modifiers_)); }

    void console_text_unread(bool unread) override { text_unread_ = unread; }

    void set_document(const char* name, std::int16_t hole, std::int16_t holes) override
    {
        title_.set_document(name, hole, holes);
        show_title(false);
    }

    void set_document_unsaved(bool unsaved) override
    {
        title_.set_unsaved(unsaved);
        show_title(false);
    }

    void program_ended(Machine& machine, int) override
    {
        if (closed_ || !text_unread_)
            return;
        // Keep the last words on the screen until the user has read them.
        show_title(true);
        // Nothing blinks on a screen that only waits to be read.
        program_over_ = true;
        shown_.forget();
        present_if_changed(machine);
        SDL_Event event;
        while (SDL_WaitEvent(&event) != 0) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
                return;
            if (event.type == SDL_KEYDOWN && window_key(machine, event.key))
                continue;
            if (event.type == SDL_KEYDOWN && !is_modifier_or_lock(physical_key(event.key.keysym.scancode)))
                return;
            if (event.type == SDL_WINDOWEVENT)
                window_changed(event.window);
            if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET)
                lose_texture();
            present_if_changed(machine);
        }
    }

private:
    // Handles one event; true when it put a key into the keyboard buffer
    // or a mouse event into the machine.
    bool handle_event(Machine& machine, const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_QUIT: closed_ = true; return false; // a signal (SIGINT, SIGTERM): end now
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                return close_asked(machine);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                modifiers_ = SDL_GetModState(); // keys may have changed while away
            else
                window_changed(event.window); // exposed, resized, restored: draw again
            return false;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: lose_texture(); return false;
        case SDL_KEYDOWN: return key_down(machine, event.key);
        case SDL_KEYUP:
            modifiers_ = event.key.keysym.mod;
            if (const auto entry =
                    translator_.release(physical_key(event.key.keysym.scancode), shift_state_of(modifiers_)))
                return push(machine, *entry);
            return false;
        case SDL_TEXTINPUT: return typed_alone(machine, event.text.text);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return mouse_button(machine, event.button);
        case SDL_MOUSEMOTION:
            // Moves matter only while a button is held (a drag).
            return held_buttons_ != 0 && put_pointer(machine, event.motion.x, event.motion.y, false);
        default: return false;
        }
    }

    // A press or release of the left, right or middle button; a press in
    // the bars beside the picture is none.
    bool mouse_button(Machine& machine, const SDL_MouseButtonEvent& event)
    {
        std::uint8_t bit = 0;
        switch (event.button) {
        case SDL_BUTTON_LEFT: bit = MOUSE_LEFT; break;
        case SDL_BUTTON_RIGHT: bit = MOUSE_RIGHT; break;
        case SDL_BUTTON_MIDDLE: bit = MOUSE_MIDDLE; break;
        default: return false;
        }
        const std::uint8_t before = held_buttons_;
        if (event.state == SDL_PRESSED)
            held_buttons_ = static_cast<std::uint8_t>(held_buttons_ | bit);
        else
            held_buttons_ = static_cast<std::uint8_t>(held_buttons_ & ~bit);
        if (held_buttons_ == before)
            return false;
        const bool pressed = event.state == SDL_PRESSED;
        if (!put_pointer(machine, event.x, event.y, pressed)) {
            if (pressed)
                held_buttons_ = before;
            return false;
        }
        return true;
    }

    // Puts the pointer at window point (x, y) with the buttons held: in the
    // renderer's logical area when there is a renderer (SDL gives points
    // there), else in the window's. A press outside the picture is dropped.
    bool put_pointer(Machine& machine, int x, int y, bool press)
    {
        WindowArea placement;
        if (renderer_ != nullptr) {
            const SizePx logical = logical_size(aspect_);
            placement = {0, 0, logical.width_px, logical.height_px};
        } else {
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(window_, &width, &height);
            placement = picture_placement(aspect_, {width, height});
        }
        MouseEvent mouse{0, 0, held_buttons_};
        if (!screen_pixel_at(placement, x, y, mouse.x, mouse.y) && press)
            return false;
        return machine.put_mouse(mouse);
    }

    static PhysicalKey physical_key(SDL_Scancode scancode)
    {
        // The layout's AltGr key, where SDL names it apart from right Alt.
        if (scancode == SDL_SCANCODE_MODE)
            return PhysicalKey::RIGHT_ALT;
        if (scancode < 0 || scancode > SDL_SCANCODE_RGUI)
            return PhysicalKey::UNKNOWN;
        return static_cast<PhysicalKey>(scancode);
    }

    // The close button. The first close gives the program Esc, the key that
    // asks it to leave (the editor then asks " Exit OK? (Y/N)"); a close
    // that comes while the Esc of the one before is the last key given
    // (still waiting, or taken with no key typed since) ends the program, as
    // does a close when the keyboard buffer is full: two closes in a row
    // always end it. True when it put the Esc into the keyboard buffer.
    bool close_asked(Machine& machine)
    {
        // Esc alone, whatever modifier is held while the mouse closes.
        const auto locks = static_cast<std::uint8_t>(shift_state_of(SDL_GetModState()) &
                                                     (SHIFT_NUM_LOCK | SHIFT_CAPS_LOCK | SHIFT_SCROLL_LOCK));
        const KeyEntry esc{pc_named_key_code(NamedKey::ESC, locks), translator_.shift_state(locks)};
        if (!esc_for_close_ && machine.put_key(esc)) {
            esc_for_close_ = true;
            return true;
        }
        closed_ = true;
        return false;
    }

    // The keys the window keeps for itself, which the program never sees:
    // Alt+Enter turns full screen on and off, Print Screen and Ctrl+F12
    // save the screen (many desktops take Print Screen for themselves and
    // leave Ctrl+F12 alone). True when the key was one of them.
    bool window_key(const Machine& machine, const SDL_KeyboardEvent& key)
    {
        const SDL_Scancode scancode = key.keysym.scancode;
        const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
        if (enter && (key.keysym.mod & KMOD_ALT) != 0 && (key.keysym.mod & (KMOD_CTRL | KMOD_SHIFT)) == 0) {
            if (key.repeat == 0)
                toggle_full_screen();
            return true;
        }
        const bool ctrl_f12 = scancode == SDL_SCANCODE_F12 && (key.keysym.mod & KMOD_CTRL) != 0 &&
                              (key.keysym.mod & (KMOD_ALT | KMOD_SHIFT)) == 0;
        if (scancode == SDL_SCANCODE_PRINTSCREEN || ctrl_f12) {
            if (key.repeat == 0)
                save_screen(machine);
            return true;
        }
        return false;
    }

    void toggle_full_screen()
    {
        const bool full =
            (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The logical size keeps the picture's shape with black bars, and
        // nearest pixels keep it sharp, at the desktop's size too.
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            report(std::string("cannot change to full screen: ") + SDL_GetError());
        surface_lost_ = true;
        draw_again();
    }

    // Saves video memory, at the window's shape, as the next free
    // screenshot of the course and says where it went (or why it could
    // not) on standard error.
    void save_screen(const Machine& machine)
    {
        std::string saved, error;
        const std::string stem = screenshot_stem(title_.program_name().c_str(), title_.document_name().c_str());
        if (save_screenshot(host_file_calls(), machine.video(), stem, saved, error, aspect_))
            report("screen saved in " + saved);
        else
            report(error);
    }

    // One line on standard error, headed by the program's name.
    void report(const std::string& text)
    {
        const std::string line =
            (title_.program_name().empty() ? std::string("tarvell") : title_.program_name()) + ": " + text + "\n";
        write_error(line.data(), line.size());
    }

    void show_title(bool program_ended)
    {
        const std::string title = title_.text(program_ended);
        SDL_SetWindowTitle(window_, title.c_str());
    }

    bool key_down(Machine& machine, const SDL_KeyboardEvent& key)
    {
        modifiers_ = key.keysym.mod;
        if (present_log_ != nullptr)
            std::fprintf(present_log_, "key %llu\n", static_cast<unsigned long long>(wall_clock_us()));
        if (window_key(machine, key))
            return false;
        // The character the layout typed comes as the next event.
        SDL_Event next;
        std::array<std::uint8_t, sizeof next.text.text> characters{};
        int character_count = 0;
        bool typed = false;
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            next.text.text[sizeof next.text.text - 1] = '\0';
            typed = next.text.text[0] != '\0';
            character_count = latin1_characters(next.text.text, characters.data(), static_cast<int>(characters.size()));
        }
        if (key.repeat != 0) {
            const int waiting = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
            if (waiting >= MAX_KEY_PRESS_BACKLOG)
                return false;
        }
        HostKeyPress press;
        press.key = physical_key(key.keysym.scancode);
        press.shift_state = shift_state_of(modifiers_);
        press.right_alt = (modifiers_ & (KMOD_RALT | KMOD_MODE)) != 0;
        press.repeat = key.repeat != 0;
        press.typed = character_count > 0 ? TypedText::CHARACTER
                      : typed             ? TypedText::OUTSIDE_LATIN1
                                          : TypedText::NOTHING;
        press.character = character_count > 0 ? characters[0] : 0;
        const SDL_Keycode layout_key = SDL_GetKeyFromScancode(key.keysym.scancode);
        press.layout_character =
            layout_key >= 0x20 && layout_key <= 0xFF && layout_key != 0x7F ? static_cast<std::uint8_t>(layout_key) : 0;
        bool pushed = false;
        if (const auto entry = translator_.press(press))
            pushed = push(machine, *entry);
        // A compose sequence may type more than one character at once.
        for (int i = 1; i < character_count; ++i) {
            const KeyEntry extra =
                translator_.typed_character(characters[static_cast<std::size_t>(i)], press.shift_state);
            pushed = push(machine, extra) || pushed;
        }
        return pushed;
    }

    bool typed_alone(Machine& machine, const char* text)
    {
        std::array<std::uint8_t, SDL_TEXTINPUTEVENT_TEXT_SIZE> characters{};
        const std::size_t length = ::strnlen(text, SDL_TEXTINPUTEVENT_TEXT_SIZE);
        const int count =
            latin1_characters(std::string_view(text, length), characters.data(), static_cast<int>(characters.size()));
        bool pushed = false;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t character = characters[static_cast<std::size_t>(i)];
            pushed = push(machine, translator_.typed_character(character, shift_state_of(modifiers_))) || pushed;
        }
        return pushed;
    }

    // A full buffer drops the key, as the PC's does. A key the user gives
    // makes the next close a first one again.
    bool push(Machine& machine, const KeyEntry& entry)
    {
        esc_for_close_ = false;
        return machine.put_key(entry);
    }

    // The renderer may have dropped what the texture held: the whole
    // picture goes to it again with the next frame.
    void lose_texture()
    {
        texture_lost_ = true;
        draw_again();
    }

    // The whole window is drawn again with the next frame.
    void draw_again()
    {
        shown_.forget();
        redraw_whole_ = true;
    }

    // Exposed, resized, shown again: the whole window is drawn again; a
    // new size gives a new surface.
    void window_changed(const SDL_WindowEvent& event)
    {
        if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.event == SDL_WINDOWEVENT_RESIZED)
            surface_lost_ = true;
        draw_again();
    }

    void present_if_changed(const Machine& machine)
    {
        ScreenView screen = machine.screen();
        // The cursor blinks, and stays off on a screen that only waits to be
        // read.
        screen.cursor.visible =
            screen.cursor.visible && !program_over_ && (SDL_GetTicks64() / CURSOR_BLINK_MS) % 2 == 0;
        if (!shown_.differs(screen))
            return;
        shown_.record(screen);
        // Only the part of the picture that changed goes to the display:
        // a blink of the cursor is one cell.
        ImageArea changed = paint_screen_image(screen, image_);
        if (renderer_ == nullptr)
            present_on_surface(changed);
        else
            present_with_renderer(changed);
        if (present_log_ != nullptr) {
            std::fprintf(present_log_, "present %llu\n", static_cast<unsigned long long>(wall_clock_us()));
            std::fflush(present_log_);
        }
    }

    // Takes the window's surface again after it was lost (a new size) and
    // lays the picture out on it; false when the window has none now.
    bool take_surface()
    {
        if (!surface_lost_ && surface_ != nullptr)
            return true;
        surface_ = SDL_GetWindowSurface(window_);
        if (staging_ != nullptr) {
            SDL_FreeSurface(staging_);
            staging_ = nullptr;
        }
        if (surface_ == nullptr)
            return false;
        // A surface of other than 32-bit pixels gets the picture through a
        // 32-bit one, which SDL converts from.
        SDL_Surface* drawn = surface_;
        if (surface_->format->BytesPerPixel != 4) {
            staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (staging_ == nullptr)
                return false;
            drawn = staging_;
        }
        scaled_.lay_out(aspect_, {surface_->w, surface_->h}, SDL_MapRGB(drawn->format, 0xFF, 0xFF, 0xFF),
                        SDL_MapRGB(drawn->format, 0, 0, 0));
        surface_lost_ = false;
        redraw_whole_ = true;
        return true;
    }

    void present_on_surface(const ImageArea& changed)
    {
        if (!take_surface()) {
            // Tried again with the next frame, whole.
            surface_lost_ = true;
            redraw_whole_ = true;
            return;
        }
        const WindowArea area = redraw_whole_ ? scaled_.whole() : scaled_.window_area(changed);
        redraw_whole_ = false;
        if (area.width_px <= 0 || area.height_px <= 0)
            return;
        SDL_Surface* drawn = staging_ != nullptr ? staging_ : surface_;
        const bool locked = SDL_MUSTLOCK(drawn);
        if (locked && SDL_LockSurface(drawn) != 0) {
            redraw_whole_ = true;
            return;
        }
        scaled_.draw(image_, area, {static_cast<std::uint32_t*>(drawn->pixels), drawn->pitch / 4, drawn->w, drawn->h});
        if (locked)
            SDL_UnlockSurface(drawn);
        SDL_Rect rect{area.x_px, area.y_px, area.width_px, area.height_px};
        if (staging_ != nullptr)
            SDL_BlitSurface(staging_, &rect, surface_, &rect);
        if (SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0) {
            // The surface went with a change of size not yet reported.
            surface_lost_ = true;
            redraw_whole_ = true;
        }
    }

    void present_with_renderer(ImageArea changed)
    {
        if (texture_lost_) {
            changed = {0, 0, SCREEN_WIDTH_PX, SCREEN_HEIGHT_PX};
            texture_lost_ = false;
        }
        if (changed.width_px > 0) {
            const SDL_Rect rect{changed.x_px, changed.y_px, changed.width_px, changed.height_px};
            const std::size_t first = static_cast<std::size_t>(changed.y_px * SCREEN_WIDTH_PX + changed.x_px);
            SDL_UpdateTexture(texture_, &rect, &image_.pixels[first],
                              SCREEN_WIDTH_PX * static_cast<int>(sizeof(std::uint32_t)));
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        redraw_whole_ = false;
    }

    DocumentTitle title_;
    PixelAspect aspect_;
    std::uint8_t held_buttons_ = 0; // MOUSE_LEFT and so on
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    std::FILE* present_log_;
    KeyTranslator translator_;
    Uint16 modifiers_;
    bool closed_ = false;
    // The last key given is the Esc of a close (close_asked).
    bool esc_for_close_ = false;
    bool program_over_ = false;
    bool text_unread_ = false;
    ShownScreenMemory shown_;
    // What the texture or the window holds, but for the texture_lost_ and
    // redraw_whole_ cases.
    ScreenImage image_;
    bool texture_lost_ = false;
    // The whole window is to be drawn with the next frame.
    bool redraw_whole_ = true;
    // The window's surface, when the picture goes there: taken again when
    // lost (a new size); staging_ when its pixels are not of 32 bits.
    SDL_Surface* surface_ = nullptr;
    SDL_Surface* staging_ = nullptr;
    bool surface_lost_ = true;
    ScaledPicture scaled_;
};

// Undoes a half-done opening.
void close_video(SDL_Window* window, SDL_Renderer* renderer)
{
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    if (window != nullptr)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

} // namespace

std::unique_ptr<Host> open_window_host(const HostRequest& request, std::string& error)
{
    WindowOptions options{settings_of(request).aspect, settings_of(request).window_scale};
    const std::string x11_display = environment("DISPLAY");
    const std::string wayland_display = environment("WAYLAND_DISPLAY");
    if (x11_display.empty() && wayland_display.empty()) {
        error = "DISPLAY is not set";
        return nullptr;
    }
    // Nearest pixels: the screen's pixels stay sharp at any size.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // The close button is the program's to answer (close_asked): SDL would
    // otherwise also report it as a request to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window's surface is the display's own memory (on X11 a shared
    // image), of which only the changed rectangles are sent; SDL would
    // otherwise put a renderer behind it that presents the whole window
    // each time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only the desktop that is named will do: otherwise SDL would fall back
    // to the console's frame buffer or an invisible screen, where nobody
    // sees the program wait. SDL_VIDEODRIVER, when set, has the last word.
    const std::string drivers = x11_display.empty() ? "wayland" : wayland_display.empty() ? "x11" : "x11,wayland";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (!x11_display.empty())
        ignore_messages_to_closed_windows();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const std::string named = x11_display.empty() ? wayland_display : x11_display;
        error = "cannot open a window on display " + named.substr(0, 60) + " (" + SDL_GetError() + ")";
        SDL_Quit();
        return nullptr;
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable = SDL_Rect{};
    if (options.scale > 0) {
        const int fitted = fitted_scale(options.scale, options.aspect, {usable.w, usable.h});
        if (fitted != options.scale) {
            const char* program =
                request.program_name != nullptr && request.program_name[0] != '\0' ? request.program_name : "tarvell";
            std::fprintf(stderr, "%s: TARVELL_WINDOW_SCALE=%d is larger than the desktop (%d x %d); using %d\n",
                         program, options.scale, usable.w, usable.h, fitted);
            options.scale = fitted;
        }
    }
    const SizePx size = initial_window_size(options, {usable.w, usable.h});
    const std::string title = window_title(request.program_name, request.document_name, false);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width_px,
                                          size.height_px, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        close_video(nullptr, nullptr);
        return nullptr;
    }
    const SizePx logical = logical_size(options.aspect);
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    if (SDL_GetWindowSurface(window) == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer == nullptr)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer == nullptr) {
            error = std::string("cannot draw in the window: ") + SDL_GetError();
            close_video(window, nullptr);
            return nullptr;
        }
        // The logical size keeps the picture's shape at any window size and
        // on high-density displays, whose extra pixels the renderer uses.
        SDL_RenderSetLogicalSize(renderer, logical.width_px, logical.height_px);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH_PX,
                                    SCREEN_HEIGHT_PX);
        if (texture == nullptr) {
            error = std::string("cannot draw in the window: ") + SDL_GetError();
            close_video(window, renderer);
            return nullptr;
        }
    }
    SDL_SetWindowMinimumSize(window, SCREEN_WIDTH_PX / 4, logical.height_px / 4);
    SDL_StartTextInput();
    std::FILE* present_log = nullptr;
    if (const char* log_path = std::getenv("TARVELL_PRESENT_LOG"); log_path != nullptr && log_path[0] != '\0')
        present_log = std::fopen(log_path, "a");
    return std::make_unique<WindowHost>(request, options.aspect, window, renderer, texture, present_log);
}

} // namespace tarvell
