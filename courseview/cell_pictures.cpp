#include "courseview/cell_pictures.hpp"

#include "editor/editor.hpp"

namespace tarvell {

std::string find_picture_file(FileSystem& files, const std::string& given, const std::string& program_folder)
{
    if (!given.empty())
        return given;
    if (files.file_exists(PICTURE_FILE_NAME))
        return PICTURE_FILE_NAME;
    if (program_folder.empty())
        return {};
    for (const char* beside : {"/../share/tarvell/", "/../data/"}) {
        const std::string name = program_folder + beside + PICTURE_FILE_NAME;
        if (files.file_exists(name.c_str()))
            return name;
    }
    return {};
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
