/*
 * Finds changes by comparing the hole and its flags with the copy in history.shown, and keeps each
 * difference as one step, whose cells lie in a second ring. Undo and redo move steps_done across
 * the steps kept and write the cells back through apply_step, which also renews history.shown so
 * that the next comparison finds nothing. start_history has to run before the other calls whenever
 * another hole is shown, as the steps hold places and codes but not the hole they belong to. The
 * copy in history.in_file is separate from all this and serves the unsaved mark.
 */
#include "editor/edit_history.hpp"

#include "editor/editor.hpp"
#include "editor/editor_screen.hpp"
#include "screenlib/console.hpp"
#include "screenlib/frame_buffer.hpp"

#include <cstring>

namespace tarvell {

namespace {

constexpr std::uint8_t FLAG_TEE = 1;
constexpr std::uint8_t FLAG_GREEN = 2;
constexpr std::uint8_t FLAG_CUP = 4;
// The title line is at most this long: "[ Hole%2d/%2d (Par%d) ]" with
// 16-bit numbers.
constexpr int TITLE_COLUMNS = 34;

std::uint8_t flags_of(const EditedHole& edited)
{
    return static_cast<std::uint8_t>((edited.has_tee ? FLAG_TEE : 0) | (edited.has_green ? FLAG_GREEN : 0) |
                                     (edited.has_cup ? FLAG_CUP : 0));
}

// Sets each flag to exactly 1 or 0, so a flag that held some other nonzero value comes back as 1.
void set_flags(EditedHole& edited, std::uint8_t flags)
{
    edited.has_tee = (flags & FLAG_TEE) ? 1 : 0;
    edited.has_green = (flags & FLAG_GREEN) ? 1 : 0;
    edited.has_cup = (flags & FLAG_CUP) ? 1 : 0;
}

// Cell place p: terrain for p < 300, slope after.
std::int16_t& cell_at(HoleMap& hole, int place)
{
    // Place 300 + 2 * GRID_ROWS + 3, for example, has plane place 2 * GRID_ROWS + 3 and is
    // slope[2][3].
    const int plane_place = place % PLANE_CELLS;
    const int x = plane_place / GRID_ROWS;
    const int y = plane_place % GRID_ROWS;
    return place < PLANE_CELLS ? hole.terrain[x][y] : hole.slope[x][y];
}

// Compares the whole structure byte by byte, the par included, so a new par alone makes two holes
// differ.
bool same_hole(const HoleMap& a, const HoleMap& b)
{
    return std::memcmp(&a, &b, sizeof(HoleMap)) == 0;
}

// Turns the n-th step, counted from the oldest, into a ring index: with oldest_step 1020 and n 6
// it is 1026 % 1024 = 2.
int ring_step(const EditHistory& history, int n)
{
    return (history.oldest_step + n) % HISTORY_STEPS;
}

// Needs at least one step, and no undone ones: steps_done falls together with steps_kept, which is
// right only while the two are equal, as note_change makes them first. The oldest step's cells
// begin at oldest_cell, so moving that on by their count frees them: 12280 with 9 cells becomes
// 12289 % 12288 = 1.
void drop_oldest_step(EditHistory& history)
{
    const HistoryStep& oldest = history.steps[history.oldest_step];
    history.oldest_cell = static_cast<std::uint16_t>((history.oldest_cell + oldest.cell_count) % HISTORY_CELLS);
    history.cells_kept = static_cast<std::uint16_t>(history.cells_kept - oldest.cell_count);
    history.oldest_step = static_cast<std::int16_t>((history.oldest_step + 1) % HISTORY_STEPS);
    --history.steps_kept;
    --history.steps_done;
}

// Puts the hole, the par and the flags as they were before (undo) or after
// (redo) the step, and draws what the screen shows of them.
void apply_step(Machine& machine, Editor& state, const HistoryStep& step, bool undo)
{
    EditHistory& history = state.history;
    HoleMap& hole = state.edited.hole;
    // A step holds a place at most once, so undo can go through the cells in the same order as
    // redo.
    for (int i = 0; i < step.cell_count; ++i) {
        const HistoryCell& cell = history.cells[(step.first_cell + i) % HISTORY_CELLS];
        const std::int16_t code = undo ? cell.before : cell.after;
        cell_at(hole, cell.place) = code;
        const bool terrain = cell.place < PLANE_CELLS;
        // A cell of the plane not in view is changed in the hole but not drawn.
        if (terrain == (state.view == View::TERRAIN)) {
            const int plane_place = cell.place % PLANE_CELLS;
            const auto x = static_cast<std::int16_t>(plane_place / GRID_ROWS);
            const auto y = static_cast<std::int16_t>(plane_place % GRID_ROWS);
            // A code without a picture (from a loaded file) draws nothing,
            // and a fresh screen shows such a cell blank.
            fill_box(machine.video(), cell_left_px(x), cell_top_px(y),
                     static_cast<std::int16_t>(cell_left_px(x + 1) - 1),
                     static_cast<std::int16_t>(cell_top_px(y + 1) - 1), PIXEL_CLEAR);
            draw_cell(machine, state, x, y, code);
        }
    }
    hole.par = undo ? step.par_before : step.par_after;
    set_flags(state.edited, undo ? step.flags_before : step.flags_after);
    if (step.par_before != step.par_after) {
        // The title of another par may be shorter: the row is blanked as
        // far as a title reaches first, as a fresh screen would have it.
        char blanks[TITLE_COLUMNS + 1];
        std::memset(blanks, ' ', TITLE_COLUMNS);
        blanks[TITLE_COLUMNS] = '\0';
        write_text_at(machine, 0, state.bottom_row, blanks);
        draw_panel(machine, state);
    }
    // Without this the next note_change would take the undo itself for a new change, and drop the
    // steps that could still be redone.
    history.shown = hole;
    history.shown_flags = flags_of(state.edited);
}

} // namespace

void start_history(Editor& state)
{
    EditHistory& history = state.history;
    // Zero counts are enough to empty both rings. The old entries stay in the arrays, but are not
    // read before they are written again.
    history.oldest_step = 0;
    history.steps_kept = 0;
    history.steps_done = 0;
    history.oldest_cell = 0;
    history.cells_kept = 0;
    history.shown = state.edited.hole;
    history.shown_flags = flags_of(state.edited);
    history.in_file = state.edited.hole;
}

void note_change(Editor& state)
{
    EditHistory& history = state.history;
    const HoleMap& hole = state.edited.hole;
    const std::uint8_t flags = flags_of(state.edited);
    if (same_hole(hole, history.shown) && flags == history.shown_flags)
        return;

    // The steps undone are gone once something else is done.
    for (int n = history.steps_done; n < history.steps_kept; ++n)
        history.cells_kept =
            static_cast<std::uint16_t>(history.cells_kept - history.steps[ring_step(history, n)].cell_count);
    // The undone steps are the newest, and their cells lie last in the cell ring, so lowering the
    // two counts is all it takes to free them.
    history.steps_kept = history.steps_done;

    // Counted before anything is stored, since room must be made first. A change of par or flags
    // alone gives 0 and still takes a step.
    int changed = 0;
    for (int place = 0; place < HOLE_CELLS; ++place)
        changed += cell_at(state.edited.hole, place) != cell_at(history.shown, place);
    // With 12285 cells kept and 9 changed, 12294 is over 12288 and the oldest steps go until it
    // fits. One step has at most the hole's 600 cells, so it fits an empty ring at the latest.
    while (history.steps_kept > 0 &&
           (history.steps_kept == HISTORY_STEPS || history.cells_kept + changed > HISTORY_CELLS))
        drop_oldest_step(history);

    HistoryStep& step = history.steps[ring_step(history, history.steps_kept)];
    // The first free cell: 12000 + 500 kept gives 12500 % 12288 = 212.
    step.first_cell = static_cast<std::uint16_t>((history.oldest_cell + history.cells_kept) % HISTORY_CELLS);
    step.cell_count = static_cast<std::uint16_t>(changed);
    step.par_before = history.shown.par;
    step.par_after = hole.par;
    step.flags_before = history.shown_flags;
    step.flags_after = flags;
    int next = step.first_cell;
    for (int place = 0; place < HOLE_CELLS; ++place) {
        const std::int16_t before = cell_at(history.shown, place);
        const std::int16_t after = cell_at(state.edited.hole, place);
        if (before == after)
            continue;
        history.cells[next] = HistoryCell{static_cast<std::uint16_t>(place), before, after};
        // A step's cells may run over the end of the ring; apply_step wraps its index in the same
        // way.
        next = (next + 1) % HISTORY_CELLS;
    }
    history.cells_kept = static_cast<std::uint16_t>(history.cells_kept + changed);
    ++history.steps_kept;
    // The new step counts as done, so there is nothing to redo after it.
    history.steps_done = history.steps_kept;
    history.shown = hole;
    history.shown_flags = flags;
}

void undo_change(Machine& machine, Editor& state)
{
    EditHistory& history = state.history;
    if (history.steps_done == 0)
        return;
    // Lowered first, so that it is the index of the step to take back: with 3 done, step 2 is
    // undone. Redo applies step 2 at that same index and raises the count afterwards.
    --history.steps_done;
    apply_step(machine, state, history.steps[ring_step(history, history.steps_done)], true);
}

void redo_change(Machine& machine, Editor& state)
{
    EditHistory& history = state.history;
    if (history.steps_done == history.steps_kept)
        return;
    apply_step(machine, state, history.steps[ring_step(history, history.steps_done)], false);
    ++history.steps_done;
}

void note_file_hole(Machine& machine, Editor& state)
{
    // Loads into a hole of its own, since loading into state.edited would overwrite what is being
    // edited. If the name is refused or the load fails, in_file keeps its contents.
    EditedHole in_file{};
    if (set_course_file_name(in_file, state.edited.course_file_name) &&
        load_hole(machine.files(), in_file, state.current_hole))
        state.history.in_file = in_file.hole;
}

// Compares contents, not steps: undoing back to what the file holds clears the mark, and redoing
// sets it again.
void tell_unsaved(Machine& machine, const Editor& state)
{
    machine.set_document_unsaved(!same_hole(state.edited.hole, state.history.in_file));
}

} // namespace tarvell
