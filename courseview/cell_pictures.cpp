#include "courseview/cell_pictures.hpp"

#include "holes/cell_tables.hpp"
#include "platform/installed_data.hpp"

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
    for (std::int16_t k = 0; k < TERRAIN_CODES; ++k) {
        if (!load_picture(files, name, k, pictures.terrain[k])) {
            missing = k;
            return 0;
        }
    }
    for (std::int16_t k = 0; k < SLOPE_CODES; ++k) {
        const auto number = static_cast<std::int16_t>(FIRST_SLOPE_PICTURE + k);
        if (!load_picture(files, name, number, pictures.slope[k])) {
            missing = number;
            return 0;
        }
    }
    return 1;
}

} // namespace tarvell
