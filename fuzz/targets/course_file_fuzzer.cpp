// Course files: count_holes and load_hole on any bytes in a file.
//
// Input: a flags byte, the hole number to load (a 16-bit word, any value),
// a word of extra length and the rest as the file's bytes. Flag 1 makes the
// file longer, sparse, by 302 bytes for each unit of the extra word (up to
// about 32,900 holes), so that the 32,767-hole cap is reached without a
// large input; flag 2 leaves no file at all; flag 4 puts a folder under the
// name; flag 128 starts with the three flags set, to see that a load
// clears them.
//
// Checked on every input, against a plain model of the record layout (a
// marker, the par, then the terrain and slope planes row by row):
//   - count_holes gives the number of whole 602-byte records, capped at
//     32,767, and leaves the hole as loading hole after hole leaves it;
//   - load_hole(n) fails exactly when the file is shorter than n x 602
//     bytes (or n is below 1, or there is no file); a hole loaded whole
//     has its tee, green and cup flags exactly as its cells say; a failed
//     load keeps what it read before the missing byte; n below 1 or no file
//     changes nothing.

#include "course/course_file.hpp"
#include "fuzz/support/fuzz_check.hpp"
#include "fuzz/support/fuzz_input.hpp"
#include "platform/files/host_file_system.hpp"
#include "fuzz/support/scratch_folder.hpp"

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tarvell;
using namespace tarvell::fuzzing;

namespace {

constexpr const char* COURSE = "course.dat";
constexpr std::size_t MAX_FILE_BYTES = 8 * HOLE_RECORD_SIZE;

// The file as the model reads it: its bytes, then zeros up to its length.
struct ModelFile {
    bool exists = false;
    Bytes bytes;
    std::int64_t length_bytes = 0;

    int at(std::int64_t offset) const
    {
        if (offset >= length_bytes)
            return -1;
        return offset < static_cast<std::int64_t>(bytes.size()) ? bytes[static_cast<std::size_t>(offset)] : 0;
    }
};

// load_hole as the record layout describes it.
std::int16_t model_load(const ModelFile& file, EditedHole& edited, std::int32_t n)
{
    if (n < 1 || !file.exists)
        return 0;
    edited.has_tee = edited.has_green = edited.has_cup = 0;
    std::int64_t offset = static_cast<std::int64_t>(n - 1) * HOLE_RECORD_SIZE;
    if (file.at(offset++) < 0)
        return 0;
    const int par = file.at(offset++);
    if (par < 0)
        return 0;
    edited.hole.par = static_cast<std::int16_t>(par);
    for (int plane = 0; plane < 2; ++plane) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            for (int x = 0; x < GRID_COLUMNS; ++x) {
                const int value = file.at(offset++);
                if (value < 0)
                    return 0;
                if (plane == 0) {
                    edited.hole.terrain[x][y] = static_cast<std::int16_t>(value);
                    edited.has_tee |= value == TERRAIN_TEE;
                    edited.has_green |= value == TERRAIN_GREEN;
                } else {
                    edited.hole.slope[x][y] = static_cast<std::int16_t>(value);
                    edited.has_cup |= value == SLOPE_CUP;
                }
            }
        }
    }
    return 1;
}

std::int16_t model_count(const ModelFile& file, EditedHole& edited)
{
    if (!file.exists)
        return 0;
    const std::int64_t whole = file.length_bytes / HOLE_RECORD_SIZE;
    if (whole == 0) {
        model_load(file, edited, 1);
        return 0;
    }
    const auto counted = static_cast<std::int32_t>(whole > MAX_HOLES ? MAX_HOLES : whole);
    model_load(file, edited, counted);
    if (counted == whole)
        model_load(file, edited, counted + 1);
    return static_cast<std::int16_t>(counted);
}

bool same_state(const EditedHole& a, const EditedHole& b)
{
    return std::memcmp(&a.hole, &b.hole, sizeof a.hole) == 0 && a.has_tee == b.has_tee && a.has_green == b.has_green &&
           a.has_cup == b.has_cup && std::strcmp(a.course_file_name, b.course_file_name) == 0;
}

// The flags a whole hole must carry: exactly what its cells hold.
void check_flags_match_cells(const EditedHole& edited)
{
    bool tee = false, green = false, cup = false;
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            tee |= edited.hole.terrain[x][y] == TERRAIN_TEE;
            green |= edited.hole.terrain[x][y] == TERRAIN_GREEN;
            cup |= edited.hole.slope[x][y] == SLOPE_CUP;
        }
    }
    FUZZ_CHECK(edited.has_tee == tee && edited.has_green == green && edited.has_cup == cup,
               "flags " + std::to_string(edited.has_tee) + std::to_string(edited.has_green) +
                   std::to_string(edited.has_cup) + " for cells " + std::to_string(tee) + std::to_string(green) +
                   std::to_string(cup));
}

void check_load(HostFileSystem& files, const ModelFile& file, EditedHole& edited, std::int16_t n)
{
    EditedHole expected = edited;
    const std::int16_t expected_result = model_load(file, expected, n);
    const std::int16_t result = load_hole(files, edited, n);
    const bool long_enough =
        file.exists && n >= 1 && file.length_bytes >= static_cast<std::int64_t>(n) * HOLE_RECORD_SIZE;
    FUZZ_CHECK(result == (long_enough ? 1 : 0), "load_hole(" + std::to_string(n) + ") gave " + std::to_string(result) +
                                                    " on a file of " + std::to_string(file.length_bytes) + " bytes");
    FUZZ_CHECK(result == expected_result, "load result differs from the record layout");
    FUZZ_CHECK(same_state(edited, expected),
               "hole after load_hole(" + std::to_string(n) + ") differs from the record layout");
    if (result == 1)
        check_flags_match_cells(edited);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    prepare_scratch_folder(argc, argv, "course_file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ScratchRun scratch;
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const auto n = static_cast<std::int16_t>(input.word());
    const std::uint16_t extra = input.word();
    const auto content = input.bytes(MAX_FILE_BYTES);

    ModelFile file;
    file.bytes.assign(content.begin(), content.end());
    if (flags & 4) {
        std::filesystem::create_directory(COURSE);
    } else if (!(flags & 2)) {
        write_file(COURSE, file.bytes);
        file.exists = true;
        file.length_bytes = static_cast<std::int64_t>(file.bytes.size());
        if (flags & 1) {
            file.length_bytes += static_cast<std::int64_t>(extra) * (HOLE_RECORD_SIZE / 2 + 1);
            FUZZ_CHECK(::truncate(COURSE, file.length_bytes) == 0, "could not lengthen the file");
        }
    }

    HostFileSystem files;
    EditedHole edited;
    // A hole that is not all zeros, so that "nothing changes" can be seen.
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) {
            edited.hole.terrain[x][y] = static_cast<std::int16_t>(0x100 + x);
            edited.hole.slope[x][y] = static_cast<std::int16_t>(0x200 + y);
        }
    edited.hole.par = -7;
    edited.has_tee = edited.has_green = edited.has_cup = static_cast<std::int16_t>(flags >> 7);
    std::strcpy(edited.course_file_name, COURSE);

    EditedHole expected = edited;
    const std::int16_t expected_count = model_count(file, expected);
    const std::int16_t count = count_holes(files, edited);
    const std::int64_t whole = file.length_bytes / HOLE_RECORD_SIZE;
    FUZZ_CHECK(count == (whole > MAX_HOLES ? MAX_HOLES : whole),
               "count_holes gave " + std::to_string(count) + " for " + std::to_string(file.length_bytes) + " bytes");
    FUZZ_CHECK(count == expected_count, "count differs from the record layout");
    FUZZ_CHECK(same_state(edited, expected), "hole after count_holes differs from loading hole after hole");

    check_load(files, file, edited, n);
    check_load(files, file, edited, 1);
    check_load(files, file, edited, count);
    check_load(files, file, edited, static_cast<std::int16_t>(count < MAX_HOLES ? count + 1 : count));
    check_load(files, file, edited, static_cast<std::int16_t>(n + 1));
    return 0;
}
