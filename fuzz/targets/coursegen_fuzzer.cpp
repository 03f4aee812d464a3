// The random course maker, the whole program in-process, on any console
// input and any random values.
//
// Input: a flags byte (bit 0: "old.dat" is there already), then bytes
// taken in the order the program asks for them: at each key wait a byte
// that picks a key (1 and 2 for the menu, names for the file name line, y
// and n for the overwrite question, Enter, Backspace, a raw key code), and
// for each random value a word (the generator's values 0..32767 come from
// the input, so the par list and the layout of every hole are the fuzzer's
// to choose; past the input they come from a fixed generator).
//
// Checked after the run:
//   - a file is written only under the name typed, and only when
//     "Write completed." is printed and the exit status is 0; it then holds
//     18 (menu 1) or 9 (menu 2) whole records, each with the marker, a par
//     of 3, 4 or 5 (each par on a third of the holes), exactly one tee, one
//     green centre with its eight ring cells around it, one cup, and only
//     terrain codes 0..9 and slope codes 0..5;
//   - every other file, and the named one after a failure, is as it was,
//     and no temporary output file is left.

#include "coursegen/coursegen.hpp"
#include "fuzz/support/folder_only_file_system.hpp"
#include "fuzz/support/fuzz_check.hpp"
#include "fuzz/support/fuzz_input.hpp"
#include "platform/files/file_name_encoding.hpp"
#include "platform/files/host_file_system.hpp"
#include "fuzz/support/key_feed.hpp"
#include "platform/machine/machine.hpp"
#include "fuzz/support/scratch_folder.hpp"
#include "platform/testing/test_host.hpp"

#include <map>
#include <optional>

using namespace tarvell;
using namespace tarvell::fuzzing;

namespace {

constexpr std::size_t MAX_STEPS = 200;
constexpr const char* OLD = "old.dat";

const std::vector<KeyToken>& coursegen_tokens()
{
    static const std::vector<KeyToken> tokens = [] {
        std::vector<KeyToken> t;
        for (char c : std::string_view("1122yYnx.d"))
            t.push_back(character_key(c));
        for (NamedKey key : {NamedKey::ENTER, NamedKey::ENTER, NamedKey::BACKSPACE, NamedKey::ESC, NamedKey::UP})
            t.push_back(named_key(key));
        t.push_back(typed_text(OLD));
        t.push_back(typed_text("new.dat"));
        t.push_back(typed_text("course.dat"));
        t.push_back(raw_key());
        return t;
    }();
    return tokens;
}

// Random values from the input, then from a fixed generator.
class InputRandom final : public RandomSource {
public:
    explicit InputRandom(FuzzInput& input) : input_(input) {}
    void seed(std::uint16_t) override {}
    std::int16_t next() override
    {
        if (!input_.empty())
            return static_cast<std::int16_t>(input_.word() & RANDOM_MAX);
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<std::int16_t>((state_ >> 16) & RANDOM_MAX);
    }

private:
    FuzzInput& input_;
    std::uint32_t state_ = 1;
};

using Folder = std::map<std::string, Bytes>;

Folder folder_now()
{
    Folder folder;
    for (const std::string& name : folder_entries()) {
        FUZZ_CHECK(!is_temporary_output(name), "temporary output " + name + " left behind");
        if (auto bytes = read_file(name))
            folder[name] = std::move(*bytes);
    }
    return folder;
}

int count_terrain(const HoleMap& hole, std::int16_t code, int& last_x, int& last_y)
{
    int count = 0;
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y)
            if (hole.terrain[x][y] == code) {
                ++count;
                last_x = x;
                last_y = y;
            }
    return count;
}

void check_course(const Bytes& bytes, int holes)
{
    FUZZ_CHECK(bytes.size() == static_cast<std::size_t>(holes) * HOLE_RECORD_SIZE,
               "course of " + std::to_string(bytes.size()) + " bytes for " + std::to_string(holes) + " holes");
    int pars[6] = {};
    for (int i = 0; i < holes; ++i) {
        const std::string hole_name = "hole " + std::to_string(i + 1);
        HoleRecord record{};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i) * HOLE_RECORD_SIZE, HOLE_RECORD_SIZE,
                    record.bytes.begin());
        FUZZ_CHECK(record.bytes[0] == RECORD_MARKER, hole_name + " without its marker");
        HoleMap hole{};
        decode_hole_record(record, hole);
        FUZZ_CHECK(hole.par >= 3 && hole.par <= 5, hole_name + " has par " + std::to_string(hole.par));
        ++pars[hole.par];
        int x = -1, y = -1;
        FUZZ_CHECK(count_terrain(hole, TERRAIN_TEE, x, y) == 1, hole_name + ": not one tee");
        int gx = -1, gy = -1;
        FUZZ_CHECK(count_terrain(hole, TERRAIN_GREEN, gx, gy) == 1, hole_name + ": not one green centre");
        FUZZ_CHECK(count_terrain(hole, TERRAIN_GREEN_RING, x, y) == 8, hole_name + ": not eight ring cells");
        FUZZ_CHECK(gx >= 1 && gx < GRID_COLUMNS - 1 && gy >= 1 && gy < GRID_ROWS - 1,
                   hole_name + ": green centre on the edge");
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0)
                    FUZZ_CHECK(hole.terrain[gx + dx][gy + dy] == TERRAIN_GREEN_RING,
                               hole_name + ": the ring does not surround the green");
        int cups = 0;
        for (int cx = 0; cx < GRID_COLUMNS; ++cx)
            for (int cy = 0; cy < GRID_ROWS; ++cy) {
                cups += hole.slope[cx][cy] == SLOPE_CUP;
                FUZZ_CHECK(hole.terrain[cx][cy] >= 0 && hole.terrain[cx][cy] < TERRAIN_CODES &&
                               hole.slope[cx][cy] >= 0 && hole.slope[cx][cy] < SLOPE_CODES,
                           hole_name + ": a code out of range");
            }
        FUZZ_CHECK(cups == 1, hole_name + ": " + std::to_string(cups) + " cups");
    }
    for (int par = 3; par <= 5; ++par)
        FUZZ_CHECK(pars[par] == holes / 3, std::to_string(pars[par]) + " holes of par " + std::to_string(par));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    prepare_scratch_folder(argc, argv, "coursegen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ScratchRun scratch;
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    if (flags & 1)
        write_file(OLD, Bytes{1, 2, 3});
    const Folder before = folder_now();

    HostFileSystem host_files;
    FolderOnlyFileSystem files(host_files);
    TestHost host;
    Machine machine(host, files, ConsoleKind::TEXT);
    InputRandom random(input);
    Coursegen state;
    KeyFeed feed(host, input, coursegen_tokens(), MAX_STEPS);
    host.on_key_wait = [&](Machine&) { feed.at_key_wait(); };
    const int status = run_program(machine, [&] { return run_coursegen(machine, random, state); });
    show_run(status, host.output);
    const Folder after = folder_now();

    FUZZ_CHECK(status == COURSEGEN_DONE || status == COURSEGEN_FAILED || status == TestHost::KEYS_USED_UP_STATUS,
               "exit status " + std::to_string(status));
    const bool completed = host.output.ends_with("\nWrite completed.");
    FUZZ_CHECK(completed == (status == COURSEGEN_DONE),
               "\"Write completed.\" and exit status " + std::to_string(status));
    // A typed name holds Latin-1 bytes; on disk it is UTF-8.
    const std::string name = disk_file_name(state.file_name);
    if (completed) {
        const auto found = after.find(name);
        FUZZ_CHECK(found != after.end(), "completed, but there is no " + name);
        FUZZ_CHECK(state.num_holes == 18 || state.num_holes == 9, std::to_string(state.num_holes) + " holes");
        check_course(found->second, state.num_holes);
    }
    for (const auto& [file, bytes] : before)
        if (!(completed && file == name)) {
            const auto found = after.find(file);
            FUZZ_CHECK(found != after.end() && found->second == bytes, file + " changed");
        }
    for (const auto& [file, bytes] : after)
        FUZZ_CHECK(before.count(file) != 0 || (completed && file == name), "new file " + file);
    return 0;
}
