/*
 * Turns each new picture into terminal output by comparing it with shown_, the pixels last sent.
 * update() chooses between sending nothing, the changed tiles or, through send_whole(), the full
 * image; both sending paths end by storing the new pixels in shown_, so the next comparison starts
 * from them. For kitty, the ids of sent tiles are also kept, because those images stay in the
 * terminal until they are deleted by id.
 */
#include "platform/terminal/image_updater.hpp"

#include "platform/terminal/kitty_image_encoder.hpp"
#include "platform/terminal/sixel_encoder.hpp"
#include "platform/terminal/window_shaped_pixels.hpp"

#include <algorithm>

namespace tarvell {

namespace {

// The lines of the image a way shows: sixel cuts them short on a terminal
// too small for it, so that it never scrolls.
int shown_lines(TerminalGraphics graphics, const TerminalPixels& terminal)
{
    return graphics == TerminalGraphics::SIXEL ? sixel_lines_without_scrolling(terminal) : WINDOW_SHAPED_HEIGHT_PX;
}

std::string kitty_delete(int image_id)
{
    // Deletes the placements of that image and frees it, with no answer.
    return "\x1b_Ga=d,d=I,i=" + std::to_string(image_id) + ",q=2\x1b\\";
}

} // namespace

void ImageUpdater::update(TerminalGraphics graphics, const TerminalPixels& terminal,
                          const std::vector<std::uint8_t>& pixels, std::string& out)
{
    if (graphics == TerminalGraphics::BRAILLE)
        return;
    ImageTiles tiles;
    const bool tiles_known = image_tiles_for(terminal, WINDOW_SHAPED_WIDTH_PX, shown_lines(graphics, terminal), tiles);
    // After forget() shown_ is empty, so its size differs and the whole image goes out. While the
    // cell size is unknown no tile can be placed, so every call sends the whole image, even an
    // unchanged one.
    if (shown_.size() != pixels.size() || graphics != graphics_ || !tiles_known || !tiles_known_ ||
        !(tiles == tiles_)) {
        graphics_ = graphics;
        tiles_ = tiles;
        tiles_known_ = tiles_known;
        send_whole(graphics, terminal, pixels, out);
        return;
    }
    const std::vector<ImageRect> changed = changed_tiles(tiles_, shown_, pixels);
    if (changed.empty())
        return;
    // Most of the picture anew: one image costs less than its pieces.
    if (changed.size() * 2 > static_cast<std::size_t>(tiles_.columns * tiles_.rows)) {
        // Of 100 tiles, 51 changed ones lead here, while 50 are still sent as tiles.
        send_whole(graphics, terminal, pixels, out);
        return;
    }
    if (graphics == TerminalGraphics::SIXEL) {
        // Sixels leave no image behind to be replaced by id, so neighbouring tiles can be merged;
        // kitty tiles below stay single because each id belongs to one place.
        for (const ImageRect& rect : joined_tiles(changed)) {
            out += cursor_to_cell(tiles_, rect.x_px, rect.y_px);
            encode_sixel_changes(cut_out(shown_, WINDOW_SHAPED_WIDTH_PX, rect),
                                 cut_out(pixels, WINDOW_SHAPED_WIDTH_PX, rect), rect.width_px, rect.height_px, out);
        }
    } else {
        for (const ImageRect& rect : changed) {
            // Tile 0 gets id 2, so no tile takes the id of the whole image, 1.
            const int image_id = KITTY_FIRST_TILE_ID + rect.index;
            out += cursor_to_cell(tiles_, rect.x_px, rect.y_px);
            encode_kitty_image(cut_out(pixels, WINDOW_SHAPED_WIDTH_PX, rect), rect.width_px, rect.height_px, image_id,
                               KITTY_TILE_Z_INDEX, out);
            if (std::find(kitty_tile_ids_.begin(), kitty_tile_ids_.end(), image_id) == kitty_tile_ids_.end())
                kitty_tile_ids_.push_back(image_id);
        }
    }
    // Set only after the loops, since the sixel one still cuts the old pixels out of shown_.
    shown_ = pixels;
}

void ImageUpdater::send_whole(TerminalGraphics graphics, const TerminalPixels& terminal,
                              const std::vector<std::uint8_t>& pixels, std::string& out)
{
    out += "\x1b[H";
    if (graphics == TerminalGraphics::SIXEL) {
        encode_sixel(pixels, WINDOW_SHAPED_WIDTH_PX, shown_lines(graphics, terminal), out);
    } else {
        // Tiles are stacked above the whole image, so old ones left in place would cover the new
        // picture.
        delete_kitty_tiles(out);
        encode_kitty_image(pixels, WINDOW_SHAPED_WIDTH_PX, WINDOW_SHAPED_HEIGHT_PX, KITTY_IMAGE_ID, out);
        kitty_whole_sent_ = true;
    }
    shown_ = pixels;
}

void ImageUpdater::delete_kitty_tiles(std::string& out)
{
    for (const int image_id : kitty_tile_ids_)
        out += kitty_delete(image_id);
    kitty_tile_ids_.clear();
}

void ImageUpdater::delete_kitty_images(std::string& out)
{
    delete_kitty_tiles(out);
    // The flag keeps a second call, with no image sent in between, from deleting again.
    if (kitty_whole_sent_)
        out += kitty_delete(KITTY_IMAGE_ID);
    kitty_whole_sent_ = false;
    // Without this, the next update could send mere tiles over a whole image that is gone.
    forget();
}

} // namespace tarvell
