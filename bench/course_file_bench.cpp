// How long the editor takes to load and to save a hole of a full course:
// hole 32,000 of a 32,767-hole file (19.7 MB) against hole 1 of the same
// file. Both seek to the record, so the far hole should cost no more than
// twice the first. The file lies in a scratch folder on /dev/shm (or /tmp
// when there is none), so that the disk does not blur the figure.

#include "course/course_file.hpp"
#include "course/hole_record.hpp"
#include "editor/save_dialog.hpp"
#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/pc_keyboard.hpp"
#include "screenlib/console.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

constexpr std::int16_t FAR_HOLE = 32000;
constexpr std::int16_t PROMPT_ROW = 23;
const char* const COURSE_NAME = "COURSE.DAT";

// A scratch folder that is the current directory while it lives, holding a
// course of MAX_HOLES holes, each a valid record with its own par.
class FullCourse {
public:
    FullCourse()
    {
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/course_file_bench.XXXXXX"
                                                                        : "/tmp/course_file_bench.XXXXXX";
        std::vector<char> path(pattern.begin(), pattern.end());
        path.push_back('\0');
        if (mkdtemp(path.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = path.data();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);

        HoleMap hole;
        make_new_hole(hole);
        HoleRecord record;
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(MAX_HOLES) * HOLE_RECORD_SIZE);
        for (int n = 1; n <= MAX_HOLES; ++n) {
            hole.par = static_cast<std::int16_t>(LOWEST_PAR + n % 3);
            encode_hole_record(hole, record);
            bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
        }
        std::FILE* file = std::fopen(COURSE_NAME, "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fclose(file) != 0) {
            std::perror(COURSE_NAME);
            std::exit(1);
        }
    }
    ~FullCourse()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    FullCourse(const FullCourse&) = delete;
    FullCourse& operator=(const FullCourse&) = delete;

private:
    std::string path_;
    std::filesystem::path previous_;
};

// A host whose user answers every wait with a key at once, and whose
// console text is kept until the benchmark looks at it.
class AnsweringHost final : public Host {
public:
    void wait_input(Machine& machine, int timeout_ms) override
    {
        if (timeout_ms != 0)
            machine.put_key(KeyEntry{pc_character_key_code('q'), SHIFT_NUM_LOCK});
    }
    void write_output(const char* bytes, std::size_t count) override { output.append(bytes, count); }

    std::string output;
};

FullCourse& full_course()
{
    static FullCourse course;
    return course;
}

void load_hole_bench(benchmark::State& state)
{
    full_course();
    HostFileSystem files;
    EditedHole edited;
    set_course_file_name(edited, COURSE_NAME);
    const auto n = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        if (!load_hole(files, edited, n)) {
            state.SkipWithError("load_hole failed");
            break;
        }
        benchmark::DoNotOptimize(edited.hole);
    }
}
BENCHMARK(load_hole_bench)->Arg(1)->Arg(FAR_HOLE);

// Each save writes the record in place and shows "Saved." until a key,
// which the host gives at once.
void save_hole_bench(benchmark::State& state)
{
    full_course();
    HostFileSystem files;
    AnsweringHost host;
    Machine machine{host, files, ConsoleKind::TEXT};
    ConsoleInput input;
    EditedHole edited;
    make_new_hole(edited.hole);
    set_course_file_name(edited, COURSE_NAME);
    const auto n = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        run_program(machine, [&] {
            save_hole(machine, input, edited, n, PROMPT_ROW);
            return 0;
        });
        if (host.output.rfind("Saved.", 0) != 0) {
            state.SkipWithError("save_hole did not save");
            break;
        }
        host.output.clear();
    }
}
BENCHMARK(save_hole_bench)->Arg(1)->Arg(FAR_HOLE);

} // namespace
} // namespace tarvell
