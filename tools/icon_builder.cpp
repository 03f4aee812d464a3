// icon_builder ART OUTPUT: draws the editor's icon, the cup on a green as
// the editor shows them in the slope view's legend, from the picture art,
// scaled up to a 64 x 64 one-bit PNG. Exits 1 with a message on any fault.

#include "platform/png/one_bit_png.hpp"
#include "tools/picture_art.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int GREEN_PICTURE = 6;
constexpr int CUP_PICTURE = 14;
constexpr int CELL_PX = 16;
constexpr int SCALE = 4;
constexpr int ICON_PX = CELL_PX * SCALE;

using Cell = std::array<std::array<bool, CELL_PX>, CELL_PX>;

// ORs picture number of the file's words into cell; false when the file
// has no such picture or it is not 16 x 16.
bool or_picture(const std::vector<std::uint16_t>& words, int number, Cell& cell)
{
    std::size_t at = 0;
    for (int skipped = 0; skipped < number; ++skipped) {
        while (at < words.size() && words[at] != 0)
            at += 1 + (words[at] + 7u) / 8u;
        ++at; // the picture's closing 0
    }
    for (int y = 0; y < CELL_PX; ++y) {
        if (at >= words.size() || words[at] != CELL_PX)
            return false;
        for (int x = 0; x < CELL_PX; ++x) {
            const std::uint16_t bits = words[at + 1 + static_cast<std::size_t>(x / 8)];
            cell[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                cell[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] || (bits & (0x80u >> (x % 8))) != 0;
        }
        at += 1 + CELL_PX / 8;
    }
    return at < words.size() && words[at] == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_builder ART OUTPUT\n");
        return 1;
    }
    const tarvell::tools::ArtResult art = tarvell::tools::read_picture_art_file(argv[1]);
    if (!art.ok)
        return 1;
    Cell cell{};
    if (!or_picture(art.words, GREEN_PICTURE, cell) || !or_picture(art.words, CUP_PICTURE, cell)) {
        std::fprintf(stderr, "%s: pictures %d and %d must be 16 x 16\n", argv[1], GREEN_PICTURE, CUP_PICTURE);
        return 1;
    }

    std::array<std::array<std::uint8_t, ICON_PX / 8>, ICON_PX> rows{};
    tarvell::OneBitPicture picture;
    picture.width_px = ICON_PX;
    picture.height_px = ICON_PX;
    for (int y = 0; y < ICON_PX; ++y) {
        auto& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < ICON_PX; ++x)
            if (cell[static_cast<std::size_t>(y / SCALE)][static_cast<std::size_t>(x / SCALE)])
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        picture.lines.push_back(row.data());
    }
    std::vector<std::uint8_t> png;
    std::string error;
    if (!tarvell::encode_one_bit_png(picture, png, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    output.close();
    if (!output) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
