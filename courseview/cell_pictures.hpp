#pragma once
// The editor's 16 cell pictures, and where courseview finds their file.

#include "course/hole_record.hpp"
#include "platform/files/file_system.hpp"
#include "screenlib/picture.hpp"
#include "screenlib/picture_grid.hpp"

#include <cstdint>
#include <string>

namespace tarvell {

struct CellPictures {
    std::uint16_t terrain[TERRAIN_CODES][PICTURE_WORDS] = {};
    std::uint16_t slope[SLOPE_CODES][PICTURE_WORDS] = {};
    // The same, prepared for drawing a whole grid in one call as the editor
    // draws it.
    GridPictures terrain_grid{};
    GridPictures slope_grid{};
};

// The picture file to read: the one given; otherwise vendrall.cg2 found as
// the editor finds it (platform/startup/installed_data.hpp: the current folder,
// then the installed data beside the program). Empty when none is there.
std::string find_picture_file(FileSystem& files, const std::string& given);

// Loads the 16 pictures in the editor's order (terrain code k is picture
// k, slope code k picture 10 + k) and prepares them for grids; 1, or 0
// with the number of the first picture that is missing or damaged in
// missing.
std::int16_t load_cell_pictures(FileSystem& files, const char* name, CellPictures& pictures, std::int16_t& missing);

} // namespace tarvell
