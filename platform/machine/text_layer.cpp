#include "platform/machine/text_layer.hpp"

#include "platform/machine/console_font.hpp"

#include <algorithm>

namespace tarvell {

namespace {

// FNV-1a, 64 bits: a run's box is at most 80 x 9 pixels, and two different
// boxes of that size that give the same digest are not met by chance.
constexpr std::uint64_t DIGEST_START = 0xcbf29ce484222325ULL;
constexpr std::uint64_t DIGEST_PRIME = 0x100000001b3ULL;

// The pixels of a box, its lines one after the other, each as the bytes it
// touches with the bits outside the box cleared; the box stands whole on
// the screen. Moved up or down whole, a box keeps its digest.
std::uint64_t box_digest(const FrameBuffer& video, int x_px, int y_px, int width_px, int height_px)
{
    const int first_byte = x_px >> 3;
    const int last_byte = (x_px + width_px - 1) >> 3;
    const auto first_mask = static_cast<std::uint8_t>(0xFFu >> (x_px & 7));
    const auto last_mask = static_cast<std::uint8_t>(0xFF00u >> (((x_px + width_px - 1) & 7) + 1));
    std::uint64_t digest = DIGEST_START;
    for (int y = y_px; y < y_px + height_px; ++y) {
        const std::uint8_t* line = &video.bytes[static_cast<std::size_t>(video_offset(0, y))];
        for (int i = first_byte; i <= last_byte; ++i) {
            std::uint8_t byte = line[i];
            if (i == first_byte)
                byte &= first_mask;
            if (i == last_byte)
                byte &= last_mask;
            digest = (digest ^ byte) * DIGEST_PRIME;
        }
    }
    return digest;
}

std::uint64_t run_digest(const FrameBuffer& video, const TextRun& run)
{
    return box_digest(video, run.x_px, run.y_px, run.width_px(), run.height_px());
}

bool boxes_overlap(const TextRun& a, const TextRun& b)
{
    return a.x_px < b.x_px + b.width_px() && b.x_px < a.x_px + a.width_px() && a.y_px < b.y_px + b.height_px() &&
           b.y_px < a.y_px + a.height_px();
}

bool box_inside(const TextRun& inner, const TextRun& outer)
{
    return inner.x_px >= outer.x_px && inner.x_px + inner.width_px() <= outer.x_px + outer.width_px() &&
           inner.y_px >= outer.y_px && inner.y_px + inner.height_px() <= outer.y_px + outer.height_px();
}

// Whether console cell i of run shows its character's glyph.
bool console_cell_holds(const FrameBuffer& video, const TextRun& run, int i)
{
    const auto& glyph = CONSOLE_FONT[run.characters[static_cast<std::size_t>(i)]];
    const int x = run.x_px + TEXT_CELL_WIDTH_PX * i;
    for (int j = 0; j < CONSOLE_CELL_HEIGHT_PX; ++j) {
        if (video.bytes[static_cast<std::size_t>(video_offset(x, run.y_px + j))] != glyph[static_cast<std::size_t>(j)])
            return false;
    }
    return true;
}

// Whether every cell of a console run shows its glyph: line by line, each
// line of the run being one stretch of bytes (a cell is one byte wide).
bool console_run_holds(const FrameBuffer& video, const TextRun& run)
{
    const std::size_t length = static_cast<std::size_t>(run.length);
    for (int j = 0; j < CONSOLE_CELL_HEIGHT_PX; ++j) {
        const std::uint8_t* line = &video.bytes[static_cast<std::size_t>(video_offset(run.x_px, run.y_px + j))];
        for (std::size_t i = 0; i < length; ++i) {
            if (line[i] != CONSOLE_FONT[run.characters[i]][static_cast<std::size_t>(j)])
                return false;
        }
    }
    return true;
}

bool is_blank(std::uint8_t c)
{
    return c == ' ' || c == 0;
}

bool only_blanks(const std::uint8_t* characters, int length)
{
    return std::all_of(characters, characters + length, is_blank);
}

} // namespace

// Console text is checked cell by cell against its font, which the
// machine's console draws with; the panel font's texts by their digest.
bool TextLayer::holds(const FrameBuffer& video, const TextRun& run) const
{
    if (run.font == TextFont::CONSOLE)
        return console_run_holds(video, run);
    return run_digest(video, run) == run.digest;
}

void TextLayer::remove(int index)
{
    for (int i = index; i + 1 < count_; ++i)
        runs_[static_cast<std::size_t>(i)] = runs_[static_cast<std::size_t>(i + 1)];
    --count_;
}

void TextLayer::add(const FrameBuffer& video, const TextRun& run)
{
    if (only_blanks(run.characters.data(), run.length))
        return;
    if (count_ == TEXT_LAYER_MAX_RUNS) {
        // Full: first the runs that no longer hold, then the oldest.
        for (int i = count_ - 1; i >= 0; --i) {
            if (!holds(video, runs_[static_cast<std::size_t>(i)]))
                remove(i);
        }
        if (count_ == TEXT_LAYER_MAX_RUNS)
            remove(0);
    }
    TextRun& added = runs_[static_cast<std::size_t>(count_++)];
    added = run;
    added.digest = run.font == TextFont::PANEL ? run_digest(video, added) : 0;
}

void TextLayer::add_holding_console_cells(const FrameBuffer& video, const TextRun& run, int first, int last)
{
    int start = first;
    for (int i = first; i <= last + 1; ++i) {
        if (i <= last && console_cell_holds(video, run, i))
            continue;
        if (i > start) {
            TextRun piece = run;
            piece.x_px = static_cast<std::int16_t>(run.x_px + TEXT_CELL_WIDTH_PX * start);
            piece.length = static_cast<std::int16_t>(i - start);
            std::copy(run.characters.begin() + start, run.characters.begin() + i, piece.characters.begin());
            add(video, piece);
        }
        start = i + 1;
    }
}

void TextLayer::cut_console_cells(const FrameBuffer& video, int index, int first, int last)
{
    const TextRun old = runs_[static_cast<std::size_t>(index)];
    remove(index);
    const int old_first = old.x_px / TEXT_CELL_WIDTH_PX;
    if (first > old_first)
        add_holding_console_cells(video, old, 0, first - old_first - 1);
    if (last - old_first + 1 < old.length)
        add_holding_console_cells(video, old, last - old_first + 1, old.length - 1);
}

void TextLayer::note_drawn(const FrameBuffer& video, TextFont font, int x_px, int y_px, const std::uint8_t* characters,
                           int length)
{
    if (characters == nullptr || length <= 0 || length > TEXT_RUN_MAX_CHARACTERS)
        return;
    TextRun drawn;
    drawn.font = font;
    drawn.length = static_cast<std::int16_t>(length);
    const bool on_screen = x_px >= 0 && y_px >= 0 && x_px + TEXT_CELL_WIDTH_PX * length <= SCREEN_WIDTH_PX &&
                           y_px + drawn.height_px() <= SCREEN_HEIGHT_PX;
    if (!on_screen)
        return;
    drawn.x_px = static_cast<std::int16_t>(x_px);
    drawn.y_px = static_cast<std::int16_t>(y_px);
    std::copy(characters, characters + length, drawn.characters.begin());

    // What the new text covers, or has changed, is no longer what the older
    // runs drew; an older run that keeps its pixels beside it (blanks drawn
    // over blanks) stays. Console cells are cut out of older console text.
    for (int i = count_ - 1; i >= 0; --i) {
        const TextRun& older = runs_[static_cast<std::size_t>(i)];
        if (!boxes_overlap(older, drawn))
            continue;
        if (older.font == TextFont::CONSOLE && font == TextFont::CONSOLE) {
            const int first = x_px / TEXT_CELL_WIDTH_PX;
            cut_console_cells(video, i, first, first + length - 1);
            continue;
        }
        if (box_inside(older, drawn) || !holds(video, older))
            remove(i);
    }

    // A console character right after the console text on its row joins it.
    if (font == TextFont::CONSOLE && length == 1) {
        const int before = console_run_before(video, x_px, y_px);
        if (before >= 0) {
            TextRun& joined = runs_[static_cast<std::size_t>(before)];
            joined.characters[static_cast<std::size_t>(joined.length)] = characters[0];
            ++joined.length;
            return;
        }
    }
    add(video, drawn);
}

int TextLayer::console_run_before(const FrameBuffer& video, int x_px, int y_px) const
{
    for (int i = count_ - 1; i >= 0; --i) {
        const TextRun& before = runs_[static_cast<std::size_t>(i)];
        if (before.font != TextFont::CONSOLE || before.y_px != y_px || before.x_px + before.width_px() != x_px ||
            before.length >= TEXT_RUN_MAX_CHARACTERS || !holds(video, before))
            continue;
        return i;
    }
    return -1;
}

bool TextLayer::console_cells_free(int x_px, int y_px, int length) const
{
    // The rows first: nearly every run lies on another one.
    const int end_x_px = x_px + TEXT_CELL_WIDTH_PX * length;
    const int end_y_px = y_px + CONSOLE_CELL_HEIGHT_PX;
    for (int i = 0; i < count_; ++i) {
        const TextRun& run = runs_[static_cast<std::size_t>(i)];
        if (run.y_px < end_y_px && y_px < run.y_px + run.height_px() && run.x_px < end_x_px &&
            x_px < run.x_px + run.width_px())
            return false;
    }
    return true;
}

void TextLayer::note_console_drawn(const FrameBuffer& video, int x_px, int y_px, const std::uint8_t* characters,
                                   int length)
{
    if (characters == nullptr || length <= 0 || x_px < 0 || y_px < 0 ||
        x_px + TEXT_CELL_WIDTH_PX * length > SCREEN_WIDTH_PX || y_px + CONSOLE_CELL_HEIGHT_PX > SCREEN_HEIGHT_PX)
        return;
    // Drawn one by one, the first character would join the text before it
    // and every next one the run it is in, which holds: nothing else drew
    // in between. Without one to join, blanks make no run of their own, so
    // the run starts at the first character that is not one.
    const int before = console_run_before(video, x_px, y_px);
    if (before >= 0) {
        TextRun& joined = runs_[static_cast<std::size_t>(before)];
        std::copy(characters, characters + length, joined.characters.begin() + joined.length);
        joined.length = static_cast<std::int16_t>(joined.length + length);
        return;
    }
    int first = 0;
    while (first < length && is_blank(characters[first]))
        ++first;
    if (first == length)
        return;
    TextRun drawn;
    drawn.font = TextFont::CONSOLE;
    drawn.x_px = static_cast<std::int16_t>(x_px + TEXT_CELL_WIDTH_PX * first);
    drawn.y_px = static_cast<std::int16_t>(y_px);
    drawn.length = static_cast<std::int16_t>(length - first);
    std::copy(characters + first, characters + length, drawn.characters.begin());
    add(video, drawn);
}

void TextLayer::note_scrolled(int lines_px)
{
    // One pass: the runs that go off the top are left out, the others move.
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        TextRun& run = runs_[static_cast<std::size_t>(i)];
        if (run.y_px - lines_px < 0)
            continue;
        run.y_px = static_cast<std::int16_t>(run.y_px - lines_px);
        if (kept != i)
            runs_[static_cast<std::size_t>(kept)] = run;
        ++kept;
    }
    count_ = kept;
}

} // namespace tarvell
