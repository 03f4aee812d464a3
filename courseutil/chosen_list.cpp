/*
 * Keeps the chosen list as a stack whose view page follows additions and removals.
 */
#include "courseutil/chosen_list.hpp"

#include "courseutil/list_screen.hpp"

namespace tarvell {

std::int16_t add_chosen(ChosenList& chosen, std::int16_t catalogue_index)
{
    if (chosen.count >= CHOSEN_CAPACITY)
        return 0;
    chosen.entries[chosen.count] = catalogue_index;
    ++chosen.count;
    // Remainder 1 means the new entry opens a page; the very first entry is excepted because page
    // 0 already shows it.
    if (chosen.count % LINES_PER_PAGE == 1 && chosen.count != 1)
        ++chosen.view_page;
    return 1;
}

std::int16_t drop_chosen(ChosenList& chosen)
{
    if (chosen.count <= 0)
        return 0;
    --chosen.count;
    if (chosen.count % LINES_PER_PAGE == 0 && chosen.view_page > 0)
        --chosen.view_page;
    return 1;
}

std::int16_t turn_chosen_page(ChosenList& chosen)
{
    if (chosen.count <= 0)
        return 0;
    // Compares the next page's first index with the last entry's index.
    if ((chosen.view_page + 1) * LINES_PER_PAGE > chosen.count - 1)
        chosen.view_page = 0;
    else
        ++chosen.view_page;
    return 1;
}

} // namespace tarvell
