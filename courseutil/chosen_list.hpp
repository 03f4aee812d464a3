#pragma once
// The chosen list: the catalogue entries picked for Connect, in the order
// they were added (a file may stand in it more than once), and the page of
// it that the chosen pane shows.

#include <cstdint>

namespace tarvell {

inline constexpr std::int16_t CHOSEN_CAPACITY = 100;

struct ChosenList {
    std::int16_t entries[CHOSEN_CAPACITY]; // catalogue indexes
    std::int16_t count;
    std::int16_t view_page; // the page of the chosen pane on the screen
};

// Appends a catalogue index; the view moves on by one page when the new
// entry starts a page. 0, and nothing changes, when the list is full.
std::int16_t add_chosen(ChosenList& chosen, std::int16_t catalogue_index);
// Drops the entry added last; the view steps back by one page when that
// empties a page. 0, and nothing changes, when the list is empty.
std::int16_t drop_chosen(ChosenList& chosen);
// Shows the next page, after the last one the first. 0 when the list is empty.
std::int16_t turn_chosen_page(ChosenList& chosen);

} // namespace tarvell
