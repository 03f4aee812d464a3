/*
 * Locates the file of cell pictures and loads it into a CellPictures. The path from
 * find_picture_file goes to load_cell_pictures, which reads the terrain run, then the slope run,
 * and prepares the grids once both are whole.
 */
#include "courseview/cell_pictures.hpp"

#include "holes/cell_tables.hpp"
#include "platform/startup/installed_data.hpp"

#include <array>

namespace tarvell {

std::string find_picture_file(FileSystem& files, const std::string& given)
{
    if (!given.empty())
        return given;
    std::array<char, DATA_PATH_BYTES> path{};
    if (find_data_file(files, PICTURE_FILE_NAME, path) == 0 || files.file_exists(path.data()) == 0)
        return {};
    return path.data();
}

std::int16_t load_cell_pictures(FileSystem& files, const char* name, CellPictures& pictures, std::int16_t& missing)
{
    // Each of the two runs of pictures in one reading of the file.
    const std::int16_t terrain = load_pictures_in_order(files, name, 0, pictures.terrain);
    if (terrain < TERRAIN_CODES) {
        missing = terrain;
        return 0;
    }
    const std::int16_t slope = load_pictures_in_order(files, name, FIRST_SLOPE_PICTURE, pictures.slope);
    if (slope < SLOPE_CODES) {
        // The slope run counts from 0, so its count is shifted to the file's numbering: 2 slope
        // pictures read gives 10 + 2 = 12.
        missing = static_cast<std::int16_t>(FIRST_SLOPE_PICTURE + slope);
        return 0;
    }
    prepare_grid_pictures(pictures.terrain, pictures.terrain_grid);
    prepare_grid_pictures(pictures.slope, pictures.slope_grid);
    return 1;
}

} // namespace tarvell
