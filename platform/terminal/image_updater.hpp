#pragma once
// Keeps what the terminal's sixel or kitty image shows, and sends a new
// screen as the tiles of it that changed (platform/terminal/image_tiles.hpp)
// rather than the whole image again.
//
// Sixel: each changed rectangle of tiles is a small sixel image drawn at
// its cell; sixels leave the pixels they do not set as they are, so the
// rest of the picture stays.
//
// Kitty: the whole image is image 1 at the top left. A changed tile is an
// image of its own, with an id fixed by its place (KITTY_FIRST_TILE_ID +
// its index), drawn at its cell above image 1. Sending a tile again under
// the same id replaces the earlier one, so the terminal never holds more
// than one image a tile; the tiles are deleted when the whole image is
// sent again. Images side by side that never overlap one another need no
// order among them, and every terminal that shows kitty images does
// "send and show under an id", unlike editing an image's frame in place.

#include "platform/terminal/image_tiles.hpp"
#include "platform/terminal/terminal_reply_parser.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvell {

inline constexpr int KITTY_IMAGE_ID = 1;
inline constexpr int KITTY_FIRST_TILE_ID = 2;
inline constexpr int KITTY_TILE_Z_INDEX = 1;

class ImageUpdater {
public:
    // The terminal lost its picture (cleared, resized): the next update
    // sends the whole image.
    void forget() { shown_.clear(); }

    // Appends what brings the terminal from the picture it shows to pixels
    // (the window-shaped screen, platform/terminal/window_shaped_pixels.hpp)
    // as a sixel or kitty image: the whole image the first time, after
    // forget(), when the way, the cell size or most of the picture changed;
    // else only the changed tiles. Nothing when nothing changed.
    void update(TerminalGraphics graphics, const TerminalPixels& terminal, const std::vector<std::uint8_t>& pixels,
                std::string& out);

    // Appends the deletion of every kitty image sent (the whole one and
    // the tiles), for a terminal that leaves the kitty way; then forgets.
    void delete_kitty_images(std::string& out);

private:
    void send_whole(TerminalGraphics graphics, const TerminalPixels& terminal, const std::vector<std::uint8_t>& pixels,
                    std::string& out);
    void delete_kitty_tiles(std::string& out);

    std::vector<std::uint8_t> shown_; // empty: the terminal's picture is not known
    TerminalGraphics graphics_ = TerminalGraphics::BRAILLE;
    ImageTiles tiles_;
    bool tiles_known_ = false;
    bool kitty_whole_sent_ = false;
    std::vector<int> kitty_tile_ids_; // sent since the whole image, each once
};

} // namespace tarvell
