#pragma once
// The words on the screen, kept beside video memory: each console
// character (an 8 x 8 cell of the 80 x 25 grid) and each text of the panel
// font (8 x 9 cells at any pixel position) as it is drawn, as runs: where
// the first cell stands, which font, which characters. A run holds only
// while the pixels of its box are still the ones that drew it (a digest of
// the box's bytes is kept with it), so whatever draws over it afterwards,
// in whatever way, takes it away; no program has to say so. Console
// characters written one after the other along a row join into one run,
// each of whose cells is checked against the console font itself.
//
// The drawing code tells the layer through the hook of the frame buffer it
// draws into (note_text_drawn): only the machine's video memory has one,
// so a picture drawn into a frame buffer of one's own keeps no words. The
// hosts read the layer through the machine (Machine::text_layer) and turn
// it into a grid of characters with screen_text.hpp.

#include "platform/machine/video_memory.hpp"

#include <array>
#include <cstdint>

namespace tarvell {

enum class TextFont : std::uint8_t { CONSOLE, PANEL };

inline constexpr int TEXT_CELL_WIDTH_PX = 8;
inline constexpr int CONSOLE_CELL_HEIGHT_PX = 8;
inline constexpr int PANEL_CELL_HEIGHT_PX = 9;
// A run that stands whole on the screen has at most this many cells.
inline constexpr int TEXT_RUN_MAX_CHARACTERS = SCREEN_WIDTH_PX / TEXT_CELL_WIDTH_PX; // 80
inline constexpr int TEXT_LAYER_MAX_RUNS = 160;

struct TextRun {
    std::int16_t x_px = 0; // the first cell's top left pixel
    std::int16_t y_px = 0;
    std::int16_t length = 0; // characters, 1..80
    TextFont font = TextFont::PANEL;
    std::array<std::uint8_t, TEXT_RUN_MAX_CHARACTERS> characters{};
    std::uint64_t digest = 0; // of the box's pixels as the panel font left them

    int width_px() const { return TEXT_CELL_WIDTH_PX * length; }
    int height_px() const { return font == TextFont::CONSOLE ? CONSOLE_CELL_HEIGHT_PX : PANEL_CELL_HEIGHT_PX; }
};

class TextLayer {
public:
    // length characters have just been drawn into video in font, the first
    // cell's top left pixel at (x_px, y_px). Older runs that the new one
    // covers, or whose pixels it changed, go; an older console run it
    // overlaps keeps the cells it still has. A text that does not stand
    // whole on the screen, or holds only blanks, is not kept as a run.
    void note_drawn(const FrameBuffer& video, TextFont font, int x_px, int y_px, const std::uint8_t* characters,
                    int length);
    // Every line of video memory has moved up by lines_px and the lines
    // below were cleared (the console scrolled): the runs move with it.
    void note_scrolled(int lines_px);

    // Whether no run's box overlaps the console cells of a row from
    // (x_px, y_px), length of them: then the console may draw them all and
    // tell of them at once with note_console_drawn.
    bool console_cells_free(int x_px, int y_px, int length) const;
    // The console has just drawn length characters along a row, the first
    // cell's top left pixel at (x_px, y_px), on cells console_cells_free
    // found free. The runs are then as note_drawn would leave them after
    // each character one by one: the text joins the console text it
    // follows on its row, or becomes a run of its own from its first
    // character that is not a blank.
    void note_console_drawn(const FrameBuffer& video, int x_px, int y_px, const std::uint8_t* characters, int length);

    // Whether the run's box still shows what drew it.
    bool holds(const FrameBuffer& video, const TextRun& run) const;

    int run_count() const { return count_; }
    // Runs in the order they were drawn, oldest first; some may no longer
    // hold (holds() tells).
    const TextRun& run(int index) const { return runs_[static_cast<std::size_t>(index)]; }

private:
    void add(const FrameBuffer& video, const TextRun& run);
    void remove(int index);
    // The console run on row y_px that ends right before x_px and still
    // holds, which console text drawn at x_px joins; -1 when there is none.
    int console_run_before(const FrameBuffer& video, int x_px, int y_px) const;
    // Takes the cells from first to last (columns, inclusive) out of the
    // console run at index, keeping what stands on either side.
    void cut_console_cells(const FrameBuffer& video, int index, int first, int last);
    // Adds the cells first to last of console run that still show their
    // glyphs, as runs of the stretches they make.
    void add_holding_console_cells(const FrameBuffer& video, const TextRun& run, int first, int last);

    std::array<TextRun, TEXT_LAYER_MAX_RUNS> runs_{};
    int count_ = 0;
};

// Tells the layer of video, if it has one, of a text just drawn into it.
inline void note_text_drawn(const FrameBuffer& video, TextFont font, int x_px, int y_px, const std::uint8_t* characters,
                            int length)
{
    if (video.text_layer.layer() != nullptr)
        video.text_layer.layer()->note_drawn(video, font, x_px, y_px, characters, length);
}

// Tells the layer of video, if it has one, that the console scrolled it.
inline void note_text_scrolled(const FrameBuffer& video, int lines_px)
{
    if (video.text_layer.layer() != nullptr)
        video.text_layer.layer()->note_scrolled(lines_px);
}

} // namespace tarvell
