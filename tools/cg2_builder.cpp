// cg2_builder ART OUTPUT: turns picture art into a picture file.
// Exits 1 with "ART:LINE: message" when the art is malformed.

#include "tools/picture_art.hpp"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cg2_builder ART OUTPUT\n");
        return 1;
    }
    const tarvell::tools::ArtResult art = tarvell::tools::read_picture_art_file(argv[1]);
    if (!art.ok)
        return 1;
    const std::vector<std::uint8_t> bytes = tarvell::tools::picture_file_bytes(art.words);
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    output.close();
    if (!output) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
