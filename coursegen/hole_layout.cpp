#include "coursegen/hole_layout.hpp"

namespace tarvell {

namespace {

constexpr std::int16_t LAST_COLUMN = GRID_COLUMNS - 1;
constexpr std::int16_t LAST_ROW = GRID_ROWS - 1;

// Tee and green are laid by the program itself, never by a patch.
bool is_patch_terrain(std::int16_t code)
{
    return code != TERRAIN_TEE && code != TERRAIN_GREEN && code != TERRAIN_GREEN_RING;
}

} // namespace

void place_patch(HolePlane& plane, std::int16_t code, RandomSource& random)
{
    std::int16_t x = draw_mod(random, GRID_COLUMNS);
    std::int16_t y = draw_mod(random, GRID_ROWS);
    const std::int16_t w = draw_mod(random, 10);
    const std::int16_t h = draw_mod(random, 5);
    if (x + w > LAST_COLUMN)
        x = static_cast<std::int16_t>(LAST_COLUMN - w);
    if (y + h > LAST_ROW)
        y = static_cast<std::int16_t>(LAST_ROW - h);
    for (int column = x; column <= x + w; ++column)
        for (int row = y; row <= y + h; ++row)
            plane[column][row] = code;
}

void lay_out_hole(HoleMap& hole, std::int16_t par, RandomSource& random)
{
    // Patches go on fairway, and later on level ground; filling takes no
    // draws, so both planes are filled at once.
    fill_hole(hole, TERRAIN_FAIRWAY, SLOPE_LEVEL);
    hole.par = par;
    for (int patch = 0; patch < PATCHES_PER_PLANE; ++patch) {
        std::int16_t code = draw_mod(random, TERRAIN_CODES);
        while (!is_patch_terrain(code))
            code = draw_mod(random, TERRAIN_CODES);
        place_patch(hole.terrain, code, random);
    }

    // The tee near one end, the green towards the other, the longer the
    // hole the farther apart; the tee is drawn first.
    std::int16_t tee_column;
    std::int16_t green_column;
    if (par == 3) {
        tee_column = draw_mod(random, 5);
        green_column = static_cast<std::int16_t>(tee_column + 10 + draw_mod(random, 8));
    } else if (par == 4) {
        tee_column = draw_mod(random, 4);
        green_column = static_cast<std::int16_t>(tee_column + 20 + draw_mod(random, 5));
    } else {
        tee_column = draw_mod(random, 3);
        green_column = static_cast<std::int16_t>(tee_column + 25 + draw_mod(random, 5));
    }
    if (green_column > LAST_COLUMN - 1)
        green_column = LAST_COLUMN - 1; // keeps the green's ring inside the grid
    const std::int16_t tee_row = draw_mod(random, GRID_ROWS);
    const std::int16_t green_row = static_cast<std::int16_t>(draw_mod(random, 8) + 1);
    if (draw_mod(random, 2) == 1) {
        tee_column = static_cast<std::int16_t>(LAST_COLUMN - tee_column);
        green_column = static_cast<std::int16_t>(LAST_COLUMN - green_column);
    }
    for (int column = green_column - 1; column <= green_column + 1; ++column)
        for (int row = green_row - 1; row <= green_row + 1; ++row)
            hole.terrain[column][row] = TERRAIN_GREEN_RING;
    hole.terrain[tee_column][tee_row] = TERRAIN_TEE;
    hole.terrain[green_column][green_row] = TERRAIN_GREEN;

    for (int patch = 0; patch < PATCHES_PER_PLANE; ++patch) {
        const std::int16_t code = draw_mod(random, 4); // right, down, left or up
        place_patch(hole.slope, code, random);
    }
    const std::int16_t cup_column = draw_mod(random, GRID_COLUMNS);
    const std::int16_t cup_row = draw_mod(random, GRID_ROWS);
    hole.slope[cup_column][cup_row] = SLOPE_CUP;
}

} // namespace tarvell
