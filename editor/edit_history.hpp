#pragma once
// Undo and redo of the shown hole, and whether it differs from its file.
//
// The history is a fixed ring of steps, each a change of one pass of the
// command loop (a painted cell, a green laid or taken away with its ring,
// a Shift drag step, a new par) or of one mouse drag: the cells it changed
// with their codes before and after, the par and the three flags before
// and after. A step is found at the end of a pass by comparing the hole
// with the one the last step left, so the painting rules know nothing of
// it. The cells of all steps share one ring; when either ring is full the
// oldest steps go. The history holds at least HISTORY_STEPS changes, goes
// when another hole is shown or a new course begins, and stays across a
// save.

#include "course/course_file.hpp"
#include "course/hole_record.hpp"

#include <cstdint>

namespace tarvell {

struct Editor;
class Machine;

inline constexpr int HISTORY_STEPS = 1024;
// Enough for every step to be a green laid or taken away (nine cells).
inline constexpr int HISTORY_CELLS = 12 * 1024;

// One changed cell: its place among the hole's 600 (terrain column by
// column, then slope), its code before and after.
struct HistoryCell {
    std::uint16_t place = 0;
    std::int16_t before = 0;
    std::int16_t after = 0;
};

struct HistoryStep {
    std::uint16_t first_cell = 0; // in the cell ring
    std::uint16_t cell_count = 0;
    std::int16_t par_before = 0;
    std::int16_t par_after = 0;
    std::uint8_t flags_before = 0; // bit 0 tee, bit 1 green, bit 2 cup
    std::uint8_t flags_after = 0;
};

struct EditHistory {
    HistoryCell cells[HISTORY_CELLS] = {};
    HistoryStep steps[HISTORY_STEPS] = {};
    std::int16_t oldest_step = 0; // ring index of the oldest step kept
    std::int16_t steps_kept = 0;  // steps in the ring, undone ones included
    std::int16_t steps_done = 0;  // of those, the ones not undone
    std::uint16_t oldest_cell = 0;
    std::uint16_t cells_kept = 0;
    // The hole and its flags as the last step (or the history's start)
    // left them; a pass's change is what differs from this.
    HoleMap shown{};
    std::uint8_t shown_flags = 0;
    // The hole as its file holds it: as last loaded or saved.
    HoleMap in_file{};
};

// Starts a history of the shown hole, which is also what its file holds:
// after a load, a new course and at start-up.
void start_history(Editor& state);
// Keeps what the shown hole has changed since the last step as a new
// step; a change dropped the steps undone before it.
void note_change(Editor& state);
// Takes back the last step, or does it again; draws the cells it changes
// in the shown view and the title when the par changes. Nothing without
// such a step.
void undo_change(Machine& machine, Editor& state);
void redo_change(Machine& machine, Editor& state);
// After a save: reads the shown hole's record back from its file, which
// is what the unsaved mark compares with from then on (a save that failed
// left the file, and so the mark, as it was).
void note_file_hole(Machine& machine, Editor& state);
// Tells the machine whether the shown hole differs from its file.
void tell_unsaved(Machine& machine, const Editor& state);

} // namespace tarvell
