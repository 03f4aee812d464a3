#pragma once
// A whole editor run in-process: a scratch directory holding the picture
// file (and whatever course files a test writes), a test host with queued
// keys, and helpers that read the screen back.

#include "editor/editor.hpp"
#include "editor/editor_screen.hpp"
#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/pc_keyboard.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/test_host.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarvell::editor_testing {

// The picture file the editor ships with (built by the data folder), or,
// when that is not there, a stand-in of 16 distinct 16 x 16 pictures.
std::vector<std::uint8_t> picture_file_bytes();
// A picture file of the first count stand-in pictures.
std::vector<std::uint8_t> stand_in_picture_file(int count);

// A course file of these holes, in order.
std::vector<std::uint8_t> course_bytes(const std::vector<HoleMap>& holes);
// A new hole with another par.
HoleMap plain_hole(std::int16_t par = NEW_HOLE_PAR);
// A hole with a tee at (1, 1), a green centred on (5, 5) and the cup there.
HoleMap complete_hole(std::int16_t par = NEW_HOLE_PAR);

// Key codes as the keyboard gives them.
KeyCode named(NamedKey key, std::uint8_t shift_state = SHIFT_NUM_LOCK);
inline constexpr std::uint8_t HELD_SHIFT = SHIFT_LEFT | SHIFT_NUM_LOCK;

class EditorSession {
public:
    // with_pictures: copy the picture file into the directory.
    explicit EditorSession(bool with_pictures = true);

    // Keys, typed one at a time as the editor waits.
    void type(const std::string& text, std::uint8_t shift_state = SHIFT_NUM_LOCK);
    void press(KeyCode key, std::uint8_t shift_state = SHIFT_NUM_LOCK);
    void press(NamedKey key, std::uint8_t shift_state = SHIFT_NUM_LOCK, int times = 1);
    // Moves the cursor by so many cells (negative: left or up).
    void move(int dx, int dy, std::uint8_t shift_state = SHIFT_NUM_LOCK);
    // Esc and "y".
    void leave();
    // The left button pressed and let go at pixel (x, y).
    void click(int x, int y);
    // The left button pressed at the first point, moved to each next one
    // with the button held, and let go at the last.
    void drag(const std::vector<std::pair<int, int>>& points);

    // Runs the editor with these arguments (after the program name) until
    // it ends or the keys are used up (status 3).
    int run(const std::vector<std::string>& arguments = {});

    // The screen with the cursor mark taken off (when the keys ran out the
    // editor was waiting, so the mark is on).
    FrameBuffer screen_without_mark();

    testing::ScratchDirectory scratch;
    TestHost host;
    HostFileSystem files;
    Machine machine{host, files, ConsoleKind::GRAPHICS};
    Editor state;
    int status = -1000;
};

// --- reading the screen back ---

// The console text of a row between two columns, each cell read back by
// the console font ('\x01' for a cell that is no glyph).
std::string console_text(const FrameBuffer& screen, int row, int first_column, int columns);

// Whether the screen shows text in the panel font at (x, y), its cells
// exactly as draw_text draws them.
bool shows_panel_text(const FrameBuffer& screen, const char* text, int x, int y);
// Whether grid cell (x, y) shows exactly this loaded picture.
bool cell_shows(const FrameBuffer& screen, int x, int y, const std::uint16_t* picture);

// Picture k of the picture file in the current directory.
std::vector<std::uint16_t> file_picture(EditorSession& session, int k);

} // namespace tarvell::editor_testing
