// The course reader on any file, and the two programs that read courses
// with it, coursecheck and courseview, run whole in-process on that file.
//
// Input: a flags byte (bit 0: run courseview; bit 1: courseview draws one
// hole, --hole; bits 2-3: its view, terrain, slope or both; bit 4: square
// pixels), a byte for that hole's number (0 to 255, so out of range too),
// a byte for its columns (1 to 8), then the course file's bytes, all the
// rest.
//
// Checked on every input:
//   - the reader: the size is the file's, the hole count is size / 602 and
//     the bytes after the last whole record size % 602; reading hole n,
//     forward and backward, gives exactly bytes [(n - 1) x 602, n x 602)
//     for n from 1 to the count, the cut-off tail of the file for the next
//     one when there is a tail, and the end for every other n (0 and
//     below too); reading in order gives the records one after the other,
//     then the tail or the end, and counts every byte of the file;
//   - coursecheck --json: exit 0 exactly when the file has a hole, no tail
//     and every hole passes the hole rules as written here (par 3 to 5,
//     exactly one tee, one green centre off the edge with its eight ring
//     cells and no other ring cell, one cup, every terrain code 0 to 9 and
//     every slope code 0 to 5), else 1; its output parses as JSON and
//     lists as many holes as the file has, each with its number, its par
//     and "sound" as the rules here say, and the file's size and count;
//     the plain report exits the same;
//   - courseview (when asked): with a hole to draw, status 0 and a PNG
//     that decodes to the layout's size for the holes drawn; with none (an
//     empty file, fewer than 602 bytes, a --hole out of range), status 2,
//     a message and no picture.

#include "coursecheck/coursecheck.hpp"
#include "courseview/courseview.hpp"
#include "fuzz/support/fuzz_check.hpp"
#include "fuzz/support/fuzz_input.hpp"
#include "fuzz/support/scratch_folder.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/testing/png_pixels_reader.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tarvell;
using namespace tarvell::fuzzing;

namespace {

constexpr const char* COURSE = "course.dat";
constexpr const char* PICTURE = "course.png";
constexpr std::size_t RECORD = 602;
constexpr int COLUMNS = 30;
constexpr int ROWS = 10;

std::string text_of(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.append(chunk, got);
    std::fclose(file);
    return text;
}

// The hole rules on the record's own bytes: byte 1 the par, then 300
// terrain bytes and 300 slope bytes, row by row.
bool hole_is_sound(const std::uint8_t* record)
{
    const auto terrain = [&](int x, int y) { return record[2 + y * COLUMNS + x]; };
    const auto slope = [&](int x, int y) { return record[302 + y * COLUMNS + x]; };
    if (record[1] < 3 || record[1] > 5)
        return false;
    int tees = 0, centres = 0, rings = 0, cups = 0, cx = 0, cy = 0;
    for (int y = 0; y < ROWS; ++y)
        for (int x = 0; x < COLUMNS; ++x) {
            if (terrain(x, y) > 9 || slope(x, y) > 5)
                return false;
            tees += terrain(x, y) == 0;
            rings += terrain(x, y) == 7;
            cups += slope(x, y) == 4;
            if (terrain(x, y) == 6) {
                ++centres;
                cx = x;
                cy = y;
            }
        }
    if (tees != 1 || centres != 1 || cups != 1 || rings != 8)
        return false;
    if (cx == 0 || cy == 0 || cx == COLUMNS - 1 || cy == ROWS - 1)
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx != 0 || dy != 0) && terrain(cx + dx, cy + dy) != 7)
                return false;
    return true;
}

// A small JSON reader, enough for coursecheck's report: objects, arrays,
// strings (escapes kept as they are), numbers, true, false, null.
struct Json {
    enum Kind { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } kind = NUL;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    const Json& operator[](const std::string& name) const
    {
        static const Json missing;
        const auto found = members.find(name);
        return found == members.end() ? missing : found->second;
    }
};

class JsonParser {
public:
    explicit JsonParser(const std::string& text) : text_(text) {}

    bool parse(Json& value)
    {
        if (!parse_value(value, 0))
            return false;
        skip_blanks();
        return at_ == text_.size();
    }

private:
    void skip_blanks()
    {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
            ++at_;
    }
    bool take(char c)
    {
        skip_blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool word(const char* w)
    {
        const std::string s(w);
        if (text_.compare(at_, s.size(), s) != 0)
            return false;
        at_ += s.size();
        return true;
    }
    bool parse_string(std::string& out)
    {
        if (!take('"'))
            return false;
        while (at_ < text_.size() && text_[at_] != '"') {
            const unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (at_ + 1 >= text_.size())
                    return false;
                out += text_[at_++];
            }
            out += text_[at_++];
        }
        return take('"');
    }
    bool parse_value(Json& value, int depth)
    {
        if (depth > 20)
            return false;
        skip_blanks();
        if (at_ >= text_.size())
            return false;
        const char c = text_[at_];
        if (c == '{') {
            value.kind = Json::OBJECT;
            ++at_;
            if (take('}'))
                return true;
            do {
                std::string name;
                Json member;
                if (!parse_string(name) || !take(':') || !parse_value(member, depth + 1))
                    return false;
                value.members[name] = std::move(member);
            } while (take(','));
            return take('}');
        }
        if (c == '[') {
            value.kind = Json::ARRAY;
            ++at_;
            if (take(']'))
                return true;
            do {
                value.items.emplace_back();
                if (!parse_value(value.items.back(), depth + 1))
                    return false;
            } while (take(','));
            return take(']');
        }
        if (c == '"') {
            value.kind = Json::STRING;
            return parse_string(value.text);
        }
        if (word("true") || word("false")) {
            value.kind = Json::BOOL;
            value.boolean = c == 't';
            return true;
        }
        if (word("null"))
            return true;
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        value.kind = Json::NUMBER;
        value.number = std::strtod(start, &end);
        if (end == start)
            return false;
        at_ += static_cast<std::size_t>(end - start);
        return true;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

void check_reader(const Bytes& file)
{
    const std::size_t holes = file.size() / RECORD;
    const std::size_t tail = file.size() % RECORD;
    HostFileSystem files;
    CourseReader course;
    FUZZ_CHECK(open_course(files, COURSE, course).problem == CourseProblem::NONE, "the course does not open");
    FUZZ_CHECK(course.size_bytes == static_cast<std::int64_t>(file.size()),
               "size " + std::to_string(course.size_bytes) + " of " + std::to_string(file.size()) + " bytes");
    FUZZ_CHECK(course.holes == static_cast<std::int32_t>(holes),
               std::to_string(course.holes) + " holes in " + std::to_string(file.size()) + " bytes");
    FUZZ_CHECK(course.tail_bytes == static_cast<std::int32_t>(tail),
               std::to_string(course.tail_bytes) + " tail bytes in " + std::to_string(file.size()) + " bytes");

    const auto expect_hole = [&](std::int32_t n, const RecordRead& read, const HoleRecord& record) {
        const std::string which = "hole " + std::to_string(n) + " of " + std::to_string(file.size()) + " bytes";
        if (n >= 1 && static_cast<std::size_t>(n) <= holes) {
            FUZZ_CHECK(read.status == RecordStatus::WHOLE && read.bytes == HOLE_RECORD_SIZE, which + ": not whole");
        } else if (tail > 0 && static_cast<std::size_t>(n) == holes + 1) {
            FUZZ_CHECK(read.status == RecordStatus::CUT_OFF && read.bytes == static_cast<std::int32_t>(tail),
                       which + ": not the cut-off tail");
        } else {
            FUZZ_CHECK(read.status == RecordStatus::END && read.bytes == 0, which + ": not the end");
            return;
        }
        const std::size_t from = static_cast<std::size_t>(n - 1) * RECORD;
        for (std::int32_t i = 0; i < read.bytes; ++i)
            FUZZ_CHECK(record.bytes[static_cast<std::size_t>(i)] == file[from + static_cast<std::size_t>(i)],
                       which + ": byte " + std::to_string(i) + " differs");
    };
    const std::int32_t last = static_cast<std::int32_t>(holes) + 2;
    HoleRecord record{};
    for (std::int32_t n = -1; n <= last; ++n)
        expect_hole(n, read_course_hole(course, n, record), record);
    for (std::int32_t n = last; n >= 1; --n)
        expect_hole(n, read_course_hole(course, n, record), record);
    close_course(course);

    FUZZ_CHECK(open_course(files, COURSE, course).problem == CourseProblem::NONE, "the course does not open again");
    for (std::int32_t n = 1;; ++n) {
        const RecordRead read = read_next_record(course, record);
        expect_hole(n, read, record);
        if (read.status != RecordStatus::WHOLE)
            break;
    }
    FUZZ_CHECK(course.read_bytes == static_cast<std::int64_t>(file.size()),
               "read " + std::to_string(course.read_bytes) + " of " + std::to_string(file.size()) + " bytes in order");
    close_course(course);
}

void check_coursecheck(const Bytes& file)
{
    const std::size_t holes = file.size() / RECORD;
    std::vector<bool> sound(holes);
    bool all_sound = holes > 0 && file.size() % RECORD == 0;
    for (std::size_t i = 0; i < holes; ++i) {
        sound[i] = hole_is_sound(file.data() + i * RECORD);
        all_sound = all_sound && sound[i];
    }
    const int expected = all_sound ? COURSECHECK_SOUND : COURSECHECK_FAULTY;

    const char* json_argv[] = {"coursecheck", "--json", COURSE, nullptr};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    FUZZ_CHECK(out != nullptr && err != nullptr, "no temporary file");
    const auto state = std::make_unique<Coursecheck>();
    const int status = run_coursecheck(*state, 3, json_argv, out, err);
    const std::string report = text_of(out);
    const std::string errors = text_of(err);
    FUZZ_CHECK(status == expected, "coursecheck --json exit " + std::to_string(status) + ", expected " +
                                       std::to_string(expected) + "; errors: " + errors);

    Json json;
    FUZZ_CHECK(JsonParser(report).parse(json), "the report is no JSON: " + report);
    FUZZ_CHECK(json["exit_status"].kind == Json::NUMBER && json["exit_status"].number == status,
               "the report's exit status");
    FUZZ_CHECK(json["sound"].kind == Json::BOOL && json["sound"].boolean == all_sound, "the report's \"sound\"");
    FUZZ_CHECK(json["files"].items.size() == 1, "not one file in the report");
    const Json& entry = json["files"].items[0];
    FUZZ_CHECK(entry["name"].text == COURSE, "the file's name");
    FUZZ_CHECK(entry["status"].text == (all_sound ? "sound" : "faulty"), "the file's status " + entry["status"].text);
    FUZZ_CHECK(entry["size_bytes"].number == static_cast<double>(file.size()), "the file's size");
    FUZZ_CHECK(entry["hole_count"].number == static_cast<double>(holes), "the file's hole count");
    const Json& listed = entry["holes"];
    FUZZ_CHECK(listed.kind == Json::ARRAY && listed.items.size() == holes,
               std::to_string(listed.items.size()) + " holes listed of " + std::to_string(holes));
    for (std::size_t i = 0; i < holes; ++i) {
        const Json& hole = listed.items[i];
        const std::string which = "hole " + std::to_string(i + 1);
        FUZZ_CHECK(hole["hole"].number == static_cast<double>(i + 1), which + ": its number");
        FUZZ_CHECK(hole["par"].number == file[i * RECORD + 1], which + ": its par");
        FUZZ_CHECK(hole["sound"].kind == Json::BOOL && hole["sound"].boolean == sound[i],
                   which + (sound[i] ? ": sound, reported faulty" : ": faulty, reported sound"));
        FUZZ_CHECK(hole["faults"].kind == Json::ARRAY && hole["faults"].items.empty() == sound[i],
                   which + ": its faults");
    }

    const char* plain_argv[] = {"coursecheck", COURSE, nullptr};
    out = std::tmpfile();
    err = std::tmpfile();
    FUZZ_CHECK(out != nullptr && err != nullptr, "no temporary file");
    const auto plain = std::make_unique<Coursecheck>();
    const int plain_status = run_coursecheck(*plain, 2, plain_argv, out, err);
    const std::string lines = text_of(out);
    text_of(err);
    FUZZ_CHECK(plain_status == status,
               "coursecheck exit " + std::to_string(plain_status) + ", with --json " + std::to_string(status));
    FUZZ_CHECK(!lines.empty() && lines.back() == '\n', "the plain report: " + lines);
}

void check_courseview(FuzzInput& input, std::uint8_t flags, const Bytes& file)
{
    const std::int32_t holes = static_cast<std::int32_t>(file.size() / RECORD);
    const bool one_hole = (flags & 2) != 0;
    const int hole = input.byte();
    const int columns = 1 + input.byte() % 8;
    static const char* const VIEWS[] = {"terrain", "slope", "both", "terrain"};
    const char* view = VIEWS[(flags >> 2) & 3];
    const bool square = (flags & 16) != 0;

    const std::string hole_text = std::to_string(hole);
    const std::string columns_text = std::to_string(columns);
    std::vector<const char*> argv{"courseview", COURSE,
                                  "-o",         PICTURE,
                                  "--pictures", TARVELL_FUZZ_PICTURES,
                                  "--view",     view,
                                  "--columns",  columns_text.c_str(),
                                  "--aspect",   square ? "square" : "crt"};
    if (one_hole) {
        argv.push_back("--hole");
        argv.push_back(hole_text.c_str());
    }
    argv.push_back(nullptr);
    CourseviewSetting setting;
    setting.out = std::tmpfile();
    setting.err = std::tmpfile();
    FUZZ_CHECK(setting.out != nullptr && setting.err != nullptr, "no temporary file");
    const int status = run_courseview(static_cast<int>(argv.size() - 1), argv.data(), setting);
    text_of(setting.out);
    const std::string errors = text_of(setting.err);

    const bool drawable = holes > 0 && (!one_hole || (hole >= 1 && hole <= holes));
    if (!drawable) {
        FUZZ_CHECK(status == COURSEVIEW_BAD_INPUT, "courseview drew nothing, but exit " + std::to_string(status));
        FUZZ_CHECK(errors.starts_with("courseview: ") && errors.ends_with("\n"), "no message: " + errors);
        FUZZ_CHECK(!read_file(PICTURE), "a picture of nothing");
        return;
    }
    FUZZ_CHECK(status == COURSEVIEW_DRAWN, "courseview exit " + std::to_string(status) + ": " + errors);
    testing::PngPixels pixels;
    std::string error;
    FUZZ_CHECK(testing::read_png_pixels(PICTURE, pixels, error), error);
    CourseviewOptions options;
    options.planes = (flags & 12) == 4   ? PlaneChoice::SLOPE
                     : (flags & 12) == 8 ? PlaneChoice::BOTH
                                         : PlaneChoice::TERRAIN;
    options.columns = static_cast<std::int16_t>(columns);
    options.shape = square ? PixelShape::SQUARE : PixelShape::CRT;
    const CourseLayout layout = lay_out_course(one_hole ? 1 : holes, options);
    const PictureSize size = shown_size(layout.width_px, layout.height_px, options.shape, 1);
    FUZZ_CHECK(pixels.width_px == size.width_px && pixels.height_px == size.height_px,
               "a picture of " + std::to_string(pixels.width_px) + " x " + std::to_string(pixels.height_px) +
                   ", the layout " + std::to_string(size.width_px) + " x " + std::to_string(size.height_px));
    FUZZ_CHECK(pixels.lit.size() == static_cast<std::size_t>(size.width_px * size.height_px), "the pixels' count");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    prepare_scratch_folder(argc, argv, "course_reader");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ScratchRun scratch;
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const std::uint8_t hole = input.byte();
    const std::uint8_t columns = input.byte();
    const auto rest = input.bytes(input.left());
    const Bytes file(rest.begin(), rest.end());
    write_file(COURSE, file);

    check_reader(file);
    check_coursecheck(file);
    if (flags & 1) {
        const std::uint8_t choices[] = {hole, columns};
        FuzzInput view_input(choices, sizeof choices);
        check_courseview(view_input, flags, file);
    }
    FUZZ_CHECK(read_file(COURSE) == file, "the course file changed");
    return 0;
}
