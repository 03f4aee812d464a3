#pragma once
// Key scripts: a text that stands for what a user types, for the headless
// host and for tests that drive a program without a keyboard.
//
// The language:
//   - Every plain character is the key that types it on a US keyboard, with
//     its scan code and character as the BIOS keyboard service gives them.
//     Uppercase letters and shifted symbols are typed with Shift held (left
//     Shift in the shift-state byte); with Caps Lock on, letters of the other
//     case are the ones that need Shift. "a" is 1E61h, "A" 1E41h with Shift.
//   - Carriage returns and line feeds are ignored, so a script file may run
//     over several lines; write {Enter} for the Enter key.
//   - {Name} is a named key: Up Down Left Right Enter Esc Space Tab Backspace
//     Home End PgUp PgDn Ins Del F1..F10 KP0..KP9 KP. KP* KP/ KP- KP+ KPEnter
//     CtrlBreak (code 0000h, Ctrl held). The keypad keys follow Num Lock.
//     {x} with one character is that character's key.
//   - {Shift+X}, {Ctrl+X}, {Alt+X}, and combinations such as {Ctrl+Shift+Right}:
//     a key with modifiers held; the shift-state byte shows them while the
//     program handles the key. X is a name or one character; with Shift a
//     letter gives the uppercase letter, or the lowercase one under Caps Lock.
//   - {NumLock} and {CapsLock} toggle those states; Num Lock starts on, Caps
//     Lock off. Every key carries both lock bits in its shift-state byte.
//   - {key:4D00} is a raw key code of one to four hex digits.
//   - {shot:FILE.png} writes the screen to FILE.png as it is when the program
//     next waits for a key (before that key is given).
//   - {click:X,Y} presses the left mouse button at pixel (X, Y) of the
//     640 x 200 screen and lets it go there; {drag:X1,Y1,X2,Y2,...} presses
//     it at the first point, moves to each next one with it held and lets
//     it go at the last (2 to 32 points); {mouse:X,Y,B} is one raw event,
//     the pointer at (X, Y) with buttons B held (bit 0 left, 1 right,
//     2 middle). Each event is given when the program next waits, as a key.
//   - {text:FILE.txt} writes the screen's words there at the same moment,
//     as plain text on the 80 x 25 grid (screen_text_file.hpp).
//   - {{ is the key "{", and }} (or {}}) the key "}"; a "}" on its own is
//     refused, since it usually means a lost "{".
// A malformed script is refused as a whole, with a message of the form
// "key script: <what> at character N", N counting the script's bytes from 1.

#include "platform/keyboard_buffer.hpp"
#include "platform/mouse_queue.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvell {

struct KeyScriptAction {
    enum class Kind : std::uint8_t { KEY, SHOT, MOUSE, TEXT };
    Kind kind = Kind::KEY;
    KeyEntry key;          // the key and its shift-state byte, for KEY
    MouseEvent mouse;      // for MOUSE
    std::string shot_file; // where the screen is written, for SHOT and TEXT
};

// Parses a whole script into actions, in order. Returns false, with the
// message in error and actions left empty, when the script is malformed.
bool parse_key_script(std::string_view script, std::vector<KeyScriptAction>& actions, std::string& error);

// Longest key script file read_key_script_file accepts.
inline constexpr std::size_t KEY_SCRIPT_FILE_MAX_BYTES = 4 * 1024 * 1024;

// Reads a key script file whole into text. Returns false, with the reason
// in error, when it cannot be read or is longer than the limit above.
bool read_key_script_file(const char* path, std::string& text, std::string& error);

} // namespace tarvell
