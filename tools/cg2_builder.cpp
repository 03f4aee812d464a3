// cg2_builder ART OUTPUT: turns picture art into a picture file.
// Exits 1 with "ART:LINE: message" when the art is malformed.

#include "tools/picture_art.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cg2_builder ART OUTPUT\n");
        return 1;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << input.rdbuf();
    const tarvell::tools::ArtResult art = tarvell::tools::parse_picture_art(text.str());
    if (!art.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], art.error_line, art.error.c_str());
        return 1;
    }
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
