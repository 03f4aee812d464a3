// icon_builder ART OUTPUT-FOLDER: draws the editor's icon from its own
// pictures in the picture art (a green with its cup, as the slope view's
// legend shows them) in colour, and writes it as the desktop's icon theme
// keeps icons: OUTPUT-FOLDER/NxN/apps/tarvell-vendrall.png for each size of
// ICON_SIZES, and OUTPUT-FOLDER/scalable/apps/tarvell-vendrall.svg.
//
// icon_builder --page ART OUTPUT-FOLDER: the same icon for the web page,
// which takes it as its app's icon and favicon: OUTPUT-FOLDER/icon-192.png
// and icon-512.png (the sizes a web app manifest asks for), and
// favicon.ico, an icon file holding the PNG files of FAVICON_SIZES.
//
// The small sizes (up to 32 pixels) show the green's centre cell with the
// cup; the larger ones that cell framed by half of the ring cells around
// it. Each size is the picture scaled up to a common
// multiple of both sizes and averaged down, so that no pixel of the
// pictures is dropped or doubled unevenly. Exits 1 with a message on any
// fault.

#include "tools/picture_art.hpp"

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr int GREEN_PICTURE = 6;
constexpr int RING_PICTURE = 7;
constexpr int CUP_PICTURE = 14;
constexpr int CELL_PX = 16;
constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int PAGE_ICON_SIZES[] = {192, 512};
constexpr int FAVICON_SIZES[] = {16, 32, 48};
constexpr int LARGEST_CELL_ICON_PX = 32;
constexpr const char* ICON_NAME = "tarvell-vendrall";

struct Colour {
    std::uint8_t r, g, b, a;
};

constexpr Colour CLEAR{0, 0, 0, 0};
constexpr Colour RING_GROUND{0x2E, 0x7D, 0x32, 0xFF};
constexpr Colour RING_GRASS{0x66, 0xBB, 0x6A, 0xFF};
constexpr Colour GREEN_GROUND{0x9C, 0xCC, 0x65, 0xFF};
constexpr Colour GREEN_GRASS{0x55, 0x8B, 0x2F, 0xFF};
constexpr Colour FLAG{0xE5, 0x39, 0x35, 0xFF};
constexpr Colour POLE{0xFA, 0xFA, 0xFA, 0xFF};
constexpr Colour HOLE{0x1B, 0x1B, 0x1B, 0xFF};

using Cell = std::array<std::array<bool, CELL_PX>, CELL_PX>;

// A picture of the art as a cell; false when the file has no such picture
// or it is not 16 x 16.
bool read_cell(const std::vector<std::uint16_t>& words, int number, Cell& cell)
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
            cell[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = (bits & (0x80u >> (x % 8))) != 0;
        }
        at += 1 + CELL_PX / 8;
    }
    return at < words.size() && words[at] == 0;
}

// A square picture in colours, row by row.
struct Art {
    int size = 0;
    std::vector<Colour> pixels;
    Colour& at(int x, int y) { return pixels[static_cast<std::size_t>(y * size + x)]; }
    const Colour& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

bool lit(const Cell& cell, int x, int y)
{
    return cell[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

// The cup's parts as the picture draws them: the flag right of the pole in
// its top rows, the pole, and the hole at its foot.
Colour cup_colour(int x, int y)
{
    if (y >= 11)
        return HOLE;
    if (x >= 6 && y <= 4)
        return FLAG;
    return POLE;
}

// Paints a cell at (left, top): the green's centre with the cup, or a ring cell.
void paint_cell(Art& art, int left, int top, const Cell& grass, const Cell* cup, Colour ground, Colour blade)
{
    for (int y = 0; y < CELL_PX; ++y) {
        for (int x = 0; x < CELL_PX; ++x) {
            Colour colour = lit(grass, x, y) ? blade : ground;
            if (cup != nullptr && lit(*cup, x, y))
                colour = cup_colour(x, y);
            art.at(left + x, top + y) = colour;
        }
    }
}

// Rounds the corners off: what lies outside a quarter circle of radius
// pixels at each corner is clear.
void round_corners(Art& art, int radius)
{
    for (int y = 0; y < art.size; ++y) {
        for (int x = 0; x < art.size; ++x) {
            const int dx = x < radius ? radius - x : x >= art.size - radius ? x - (art.size - radius - 1) : 0;
            const int dy = y < radius ? radius - y : y >= art.size - radius ? y - (art.size - radius - 1) : 0;
            if (dx > 0 && dy > 0 && (dx - 1) * (dx - 1) + (dy - 1) * (dy - 1) >= radius * radius)
                art.at(x, y) = CLEAR;
        }
    }
}

Art cell_art(const Cell& green, const Cell& cup)
{
    Art art{CELL_PX, std::vector<Colour>(CELL_PX * CELL_PX)};
    paint_cell(art, 0, 0, green, &cup, GREEN_GROUND, GREEN_GRASS);
    round_corners(art, 2);
    return art;
}

// The green's centre with the cup in the middle, and half of each ring
// cell around it: 32 x 32.
Art green_art(const Cell& green, const Cell& ring, const Cell& cup)
{
    Art whole{3 * CELL_PX, std::vector<Colour>(9 * CELL_PX * CELL_PX)};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                paint_cell(whole, CELL_PX, CELL_PX, green, &cup, GREEN_GROUND, GREEN_GRASS);
            else
                paint_cell(whole, column * CELL_PX, row * CELL_PX, ring, nullptr, RING_GROUND, RING_GRASS);
        }
    }
    constexpr int HALF = CELL_PX / 2;
    Art art{2 * CELL_PX, std::vector<Colour>(4 * CELL_PX * CELL_PX)};
    for (int y = 0; y < art.size; ++y)
        for (int x = 0; x < art.size; ++x)
            art.at(x, y) = whole.at(x + HALF, y + HALF);
    round_corners(art, 4);
    return art;
}

// The art at size pixels: each art pixel spread over a common multiple of
// both sizes, then averaged (colour weighted by cover) down to size.
Art resized(const Art& art, int size)
{
    const int common = std::lcm(art.size, size);
    const int up = common / art.size;
    const int down = common / size;
    Art out{size, std::vector<Colour>(static_cast<std::size_t>(size * size))};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            long r = 0, g = 0, b = 0, a = 0;
            for (int sy = y * down; sy < (y + 1) * down; ++sy) {
                for (int sx = x * down; sx < (x + 1) * down; ++sx) {
                    const Colour& c = art.at(sx / up, sy / up);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const long count = static_cast<long>(down) * down;
            Colour& c = out.at(x, y);
            c.a = static_cast<std::uint8_t>((a + count / 2) / count);
            if (a > 0) {
                c.r = static_cast<std::uint8_t>((r + a / 2) / a);
                c.g = static_cast<std::uint8_t>((g + a / 2) / a);
                c.b = static_cast<std::uint8_t>((b + a / 2) / a);
            }
        }
    }
    return out;
}

using Bytes = std::vector<std::uint8_t>;

void append_to_bytes(png_structp png, png_bytep data, png_size_t length)
{
    Bytes& bytes = *static_cast<Bytes*>(png_get_io_ptr(png));
    bytes.insert(bytes.end(), data, data + length);
}

// The art as an RGBA PNG file's bytes; empty when libpng fails.
Bytes png_of(const Art& art)
{
    Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, append_to_bytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(art.size), static_cast<png_uint_32>(art.size), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < art.size; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&art.pixels[static_cast<std::size_t>(y * art.size)]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

void put_le(Bytes& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An icon file (.ico) holding PNG files, one entry each: the header (0, type
// 1, count), a 16-byte entry per image (width and height, 0 for 256; no
// palette; one plane of 32 bits; length and offset), then the PNG files.
Bytes ico_of(std::span<const int> sizes, std::span<const Bytes> pngs)
{
    Bytes ico;
    put_le(ico, 0, 2);
    put_le(ico, 1, 2);
    put_le(ico, static_cast<std::uint32_t>(pngs.size()), 2);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pngs.size());
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        const std::uint32_t side = sizes[i] >= 256 ? 0 : static_cast<std::uint32_t>(sizes[i]);
        put_le(ico, side, 1);
        put_le(ico, side, 1);
        put_le(ico, 0, 2);
        put_le(ico, 1, 2);
        put_le(ico, 32, 2);
        put_le(ico, static_cast<std::uint32_t>(pngs[i].size()), 4);
        put_le(ico, offset, 4);
        offset += static_cast<std::uint32_t>(pngs[i].size());
    }
    for (const Bytes& png : pngs)
        ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

bool write_file(const Bytes& bytes, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::string hex(const Colour& c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// The art as SVG: one rectangle for each run of a colour along a row, on
// a grid of the art's own pixels.
bool write_svg(const Art& art, const std::string& path)
{
    std::ofstream out(path, std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << art.size << "\" height=\"" << art.size
        << "\" viewBox=\"0 0 " << art.size << " " << art.size << "\" shape-rendering=\"crispEdges\">\n"
        << "<title>vendrall</title>\n";
    for (int y = 0; y < art.size; ++y) {
        for (int x = 0; x < art.size;) {
            const Colour c = art.at(x, y);
            int end = x + 1;
            while (end < art.size && art.at(end, y).r == c.r && art.at(end, y).g == c.g && art.at(end, y).b == c.b &&
                   art.at(end, y).a == c.a)
                ++end;
            if (c.a != 0)
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x << "\" height=\"1\" fill=\""
                    << hex(c) << "\"/>\n";
            x = end;
        }
    }
    out << "</svg>\n";
    out.close();
    return static_cast<bool>(out);
}

// The icon at size pixels: the green's centre cell up to
// LARGEST_CELL_ICON_PX, the framed green above.
struct Icon {
    Art small;
    Art large;
    Bytes png(int size) const { return png_of(resized(size <= LARGEST_CELL_ICON_PX ? small : large, size)); }
};

bool write_or_say(const Bytes& bytes, const std::filesystem::path& path)
{
    if (write_file(bytes, path.string()))
        return true;
    std::fprintf(stderr, "%s: cannot be written\n", path.string().c_str());
    return false;
}

bool write_theme_icons(const Icon& icon, const std::filesystem::path& folder)
{
    std::error_code error;
    for (const int size : ICON_SIZES) {
        const std::filesystem::path apps = folder / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(apps, error);
        if (!write_or_say(icon.png(size), apps / (std::string(ICON_NAME) + ".png")))
            return false;
    }
    const std::filesystem::path scalable = folder / "scalable" / "apps";
    std::filesystem::create_directories(scalable, error);
    const std::string svg = (scalable / (std::string(ICON_NAME) + ".svg")).string();
    if (!write_svg(icon.large, svg)) {
        std::fprintf(stderr, "%s: cannot be written\n", svg.c_str());
        return false;
    }
    return true;
}

bool write_page_icons(const Icon& icon, const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const int size : PAGE_ICON_SIZES)
        if (!write_or_say(icon.png(size), folder / ("icon-" + std::to_string(size) + ".png")))
            return false;
    std::vector<Bytes> pngs;
    for (const int size : FAVICON_SIZES)
        pngs.push_back(icon.png(size));
    return write_or_say(ico_of(FAVICON_SIZES, pngs), folder / "favicon.ico");
}

} // namespace

int main(int argc, char** argv)
{
    const bool page = argc == 4 && std::string(argv[1]) == "--page";
    if (argc != 3 && !page) {
        std::fprintf(stderr, "usage: icon_builder [--page] ART OUTPUT-FOLDER\n");
        return 1;
    }
    const char* art_path = argv[argc - 2];
    const tarvell::tools::ArtResult art = tarvell::tools::read_picture_art_file(art_path);
    if (!art.ok)
        return 1;
    Cell green{}, ring{}, cup{};
    if (!read_cell(art.words, GREEN_PICTURE, green) || !read_cell(art.words, RING_PICTURE, ring) ||
        !read_cell(art.words, CUP_PICTURE, cup)) {
        std::fprintf(stderr, "%s: pictures %d, %d and %d must be 16 x 16\n", art_path, GREEN_PICTURE, RING_PICTURE,
                     CUP_PICTURE);
        return 1;
    }
    const Icon icon{cell_art(green, cup), green_art(green, ring, cup)};
    const std::filesystem::path folder = argv[argc - 1];
    return (page ? write_page_icons(icon, folder) : write_theme_icons(icon, folder)) ? 0 : 1;
}
